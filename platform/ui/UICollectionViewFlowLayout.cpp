/*
 * Breaks each section's items into lines and stacks the sections along the scrolling direction.
 * One pass serves both directions by working with lengths along and across the line, turning them
 * back into x and y only when a frame is made. Items gather in a line until the next one does not
 * fit; flush then places the line and moves the start of the next one down. The cursor carries the
 * end of each section, with its header, insets and footer, into the next and finally becomes the
 * content's length.
 */
#include "platform/ui/UICollectionViewFlowLayout.h"

#include <algorithm>

UICollectionViewFlowLayout::Result UICollectionViewFlowLayout::layout(
    CGSize viewSize, const std::vector<int64_t>& itemsPerSection,
    const std::function<CGSize(const NSIndexPath&)>& sizeForItem) const {
  UICollectionViewLayoutQuestions questions;
  if (sizeForItem) questions.sizeForItem = [&](const NSIndexPath& p) { return std::optional<CGSize>(sizeForItem(p)); };
  return layoutItems(viewSize, itemsPerSection, questions);
}

namespace {
template <class T, class Question>
T answer(const Question& question, int64_t section, T fallback) {
  // Falls back both when there is no question to ask and when the answer is nullopt.
  if (!question) return fallback;
  return question(section).value_or(fallback);
}
}  // namespace

UICollectionViewFlowLayout::Result UICollectionViewFlowLayout::layoutItems(
    CGSize viewSize, const std::vector<int64_t>& itemsPerSection, const UICollectionViewLayoutQuestions& questions) const {
  // Work in "along" (the line's direction) and "across" (the scrolling direction).
  const bool vertical = direction_ == UICollectionViewScrollDirection::Vertical;
  auto along = [&](CGSize s) { return vertical ? s.width : s.height; };
  auto across = [&](CGSize s) { return vertical ? s.height : s.width; };
  Result out;
  double cursor = 0;  // across, where the next section starts
  double extentAlong = along(viewSize);
  for (size_t s = 0; s < itemsPerSection.size(); ++s) {
    const auto section = int64_t(s);
    const UIEdgeInsets inset = answer(questions.insetForSection, section, sectionInset_);
    const double lineSpacing = answer(questions.minimumLineSpacingForSection, section, lineSpacing_);
    const double itemSpacing = answer(questions.minimumInteritemSpacingForSection, section, itemSpacing_);
    cursor += across(answer(questions.referenceSizeForHeaderInSection, section, headerSize_));
    const double insetStart = vertical ? inset.left : inset.top;
    const double insetEnd = vertical ? inset.right : inset.bottom;
    const double insetBefore = vertical ? inset.top : inset.left;
    const double insetAfter = vertical ? inset.bottom : inset.right;
    const double room = std::max(0.0, along(viewSize) - insetStart - insetEnd);
    std::vector<CGRect> frames;
    std::vector<CGSize> line;
    double lineTop = cursor + insetBefore;
    double sectionEnd = lineTop;
    size_t itemsInLineBefore = 0;  // none before the first line
    double gapBefore = 0;
    auto flush = [&](bool lastLine) {
      if (line.empty()) return;
      double used = 0, thickness = 0;
      for (auto& sz : line) used += along(sz), thickness = std::max(thickness, across(sz));
      // Items spread to fill the line; a lone item sits in its middle. A section's last line
      // fills from the start instead: under lines of several items it keeps to their columns,
      // alone it keeps the items' spacing.
      const bool underColumns = itemsInLineBefore > 1;
      const bool fromStart = lastLine && (underColumns || (itemsInLineBefore == 0 && line.size() > 1));
      // With a room of 300, spacing 10 and three items of 90, the gap is max(10, 30 / 2) = 15. A
      // last line below reuses that 15, so its items start at 0, 105 and so on from the inset.
      const double gap = fromStart ? (underColumns ? gapBefore : itemSpacing)
                         : line.size() > 1 ? std::max(itemSpacing, (room - used) / double(line.size() - 1))
                                           : 0;
      // A lone item of 90 in a room of 300 starts 105 past the inset, unless it is a last line
      // under columns.
      double pos = fromStart || line.size() > 1 ? insetStart : insetStart + std::max(0.0, (room - used) / 2);
      for (auto& sz : line) {
        // Items thinner than the line's thickest one are centred across it.
        const double off = lineTop + (thickness - across(sz)) / 2;
        frames.push_back(vertical ? CGRectMake(pos, off, sz.width, sz.height) : CGRectMake(off, pos, sz.width, sz.height));
        pos += along(sz) + gap;
      }
      // Leaves out the line spacing, so none is added after the last line.
      sectionEnd = lineTop + thickness;
      lineTop = sectionEnd + lineSpacing;
      itemsInLineBefore = line.size();
      gapBefore = gap;
      line.clear();
    };
    double lineUsed = 0;
    for (int64_t i = 0; i < itemsPerSection[s]; ++i) {
      CGSize sz = questions.sizeForItem ? questions.sizeForItem({section, i}).value_or(itemSize_) : itemSize_;
      const double need = line.empty() ? along(sz) : lineUsed + itemSpacing + along(sz);
      // The small tolerance keeps rounding from breaking a line that fits exactly. An item longer
      // than the room still gets a line of its own, as an empty line is never flushed.
      if (!line.empty() && need > room + 1e-9) {
        flush(false);
        lineUsed = 0;
      }
      lineUsed = line.empty() ? along(sz) : lineUsed + itemSpacing + along(sz);
      line.push_back(sz);
    }
    // An empty section places nothing here, but its header, insets and footer still take up space
    // and its empty frame list keeps section indexes aligned.
    flush(true);
    cursor = sectionEnd + insetAfter + across(answer(questions.referenceSizeForFooterInSection, section, footerSize_));
    out.frames.push_back(std::move(frames));
  }
  out.contentSize = vertical ? CGSize{extentAlong, cursor} : CGSize{cursor, extentAlong};
  return out;
}
