/*
 * Each draw reuses or rebuilds a cache of one rectangle per line for the whole text, snaps
 * neighbouring lines to each other in preProccess, then paints those that fall in the requested
 * range. allRectArray_ holds the lines in order and allRectDict_ finds the same rectangles by y,
 * so a snap has to write both. layoutData exports the cached array as the last rebuild left it,
 * which means a draw must come before an export.
 */
#include "editor/photo/stickers/HXTextViewBackgroundLayoutManager.h"

#include <algorithm>

#include "editor/photo/stickers/HXTextBackgroundDrawing.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSTextContainer.h"
#include "platform/ui/UIGraphics.h"

HXTextLayoutData HXTextViewBackgroundLayoutManager::layoutData() const {
  HXTextLayoutData data;
  data.type = type_;
  data.radius = radius_;
  data.color = usedColor_;
  data.lineUsedRects = allUsedRects();
  data.textContainerSize = textContainers().empty() ? CGSizeMake(0, 0) : textContainers().front()->size();
  return data;
}

void HXTextViewBackgroundLayoutManager::setLayoutData(const HXTextLayoutData& data) {
  usedColor_ = data.color;
  // The value is narrowed to single precision, so 0.18 comes back as roughly 0.18000001 while 0.25
  // is kept exactly.
  radius_ = double(float(data.radius));
  type_ = data.type;
}

void HXTextViewBackgroundLayoutManager::drawBackgroundForGlyphRange(NSRange glyphRange, CGPoint origin) {
  NSLayoutManager::drawBackgroundForGlyphRange(glyphRange, origin);
  const NSRange range = glyphRangeForCharacterRange(characterRangeForGlyphRange(glyphRange));
  rectArray_.clear();
  if (cleanAllRectArray_ != 0) allRectArray_.clear(), allRectDict_.clear();
  // The flag acts one call later: a draw starting at glyph 0 makes the next call rebuild the
  // cache, and one starting further in lets the next call reuse it.
  cleanAllRectArray_ = range.location == 0 ? 1.0 : 0.0;
  if (allRectArray_.empty()) {
    enumerateLineFragmentsForGlyphRange({0, numberOfGlyphs()}, [&](CGRect, CGRect used, NSTextContainer&, NSRange, bool&) {
      if (allRectDict_.count(used.origin.y)) return;  // the first fragment at a y wins
      allRectArray_.push_back(used);
      allRectDict_[used.origin.y] = used;
    });
    preProccess();
  }
  enumerateLineFragmentsForGlyphRange(range, [&](CGRect, CGRect used, NSTextContainer&, NSRange, bool&) {
    // The lookup swaps the raw rectangle for its snapped one; it relies on snapping never changing
    // a line's y.
    if (auto it = allRectDict_.find(used.origin.y); it != allRectDict_.end()) rectArray_.push_back(it->second);
  });
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  context->saveGState();
  context->translateCTM(origin.x, origin.y);
  HXCGContextDrawTextBackground(*context, usedColor_, rectArray_, type_, radius_);
  context->restoreGState();
}

void HXTextViewBackgroundLayoutManager::preProccess() {
  maxIndex_ = 0;
  if (allRectArray_.size() < 2) return;
  for (int32_t i = 1; size_t(i) < allRectArray_.size(); ++i) {
    // Raised step by step, this bound stops the forward recursion at lines the loop has already
    // reached.
    maxIndex_ = i;
    processRectIndex(i);
  }
}

void HXTextViewBackgroundLayoutManager::processRectIndex(int32_t index) {
  if (index < 1 || allRectArray_.size() < 2 || maxIndex_ < index || size_t(index) >= allRectArray_.size()) return;
  const auto state = std::make_pair(index, allRectArray_);
  if (std::find(running_.begin(), running_.end(), state) != running_.end()) return;
  running_.push_back(state);
  // Copies, because the nested calls below may rewrite both entries.
  const CGRect P = allRectArray_[size_t(index) - 1], C = allRectArray_[size_t(index)];
  // With radius 0.18 and height 20, t is 3.6, so edges less than 7.2 apart count as nearly
  // aligned.
  const double t = radius_ * C.size.height;
  const double px = P.origin.x, cx = C.origin.x, pMax = CGRectGetMaxX(P), cMax = CGRectGetMaxX(C);
  const bool takesPrevious = (cx > px && cx - px < 2 * t) || (cMax - pMax > -2 * t && cMax < pMax);
  const bool givesToPrevious = (px > cx && px - cx < 2 * t) || (pMax - cMax > -2 * t && pMax < cMax);
  if (givesToPrevious) {
    const CGRect r = CGRectMake(cx, P.origin.y, C.size.width, P.size.height);
    allRectArray_[size_t(index) - 1] = r;
    allRectDict_[P.origin.y] = r;
    // The previous line's edges have moved, so its fit with the line before it is tested again.
    processRectIndex(index - 1);
  }
  if (takesPrevious) {
    const CGRect r = CGRectMake(px, C.origin.y, P.size.width, C.size.height);
    if (size_t(index) < allRectArray_.size()) {
      allRectArray_[size_t(index)] = r;
      allRectDict_[C.origin.y] = r;
    }
    processRectIndex(index + 1);
  }
  running_.pop_back();
}
