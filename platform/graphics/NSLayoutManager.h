#pragma once
// Lays out its text storage in its first text container (the text library's layout) and
// answers the platform's questions about the result: glyph and character ranges (one glyph a
// UTF-16 unit here), line fragments with their used rectangles, and the used rectangle of
// the container. Drawing is in two steps, the background (a hook that subclasses draw
// behind the text) and the glyphs. Main thread, like the views using it; owned by its text
// storage or its view.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/NSAttributedString.h"

class CGContext;
class NSTextContainer;
class NSTextStorage;

class NSLayoutManager : public std::enable_shared_from_this<NSLayoutManager> {
 public:
  NSLayoutManager() = default;
  virtual ~NSLayoutManager() = default;
  NSLayoutManager(const NSLayoutManager&) = delete;
  NSLayoutManager& operator=(const NSLayoutManager&) = delete;

  // Held weakly: the storage holds its managers (NSTextStorage::addLayoutManager sets it).
  std::shared_ptr<NSTextStorage> textStorage() const { return storage_.lock(); }
  void setTextStorage(const std::shared_ptr<NSTextStorage>& storage) { storage_ = storage; }
  // Held strongly; the container points back weakly (the manager must be in a shared_ptr).
  void addTextContainer(const std::shared_ptr<NSTextContainer>& container);
  const std::vector<std::shared_ptr<NSTextContainer>>& textContainers() const { return containers_; }

  size_t numberOfGlyphs() const;
  // Ranges clamped to the text; glyphs and characters correspond one to one.
  NSRange glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange = nullptr) const;
  NSRange characterRangeForGlyphRange(NSRange range, NSRange* actualGlyphRange = nullptr) const;

  // Each line fragment touching the glyph range, top to bottom: the fragment's rectangle
  // (the container's width), the rectangle its text uses (its text plus the padding at both
  // ends; the line spacing below every line but the last), its container and glyphs.
  using LineFragmentBlock =
      std::function<void(CGRect rect, CGRect usedRect, NSTextContainer& container, NSRange glyphRange, bool& stop)>;
  void enumerateLineFragmentsForGlyphRange(NSRange glyphRange, const LineFragmentBlock& block) const;
  // The union of the used rectangles (zero size without text).
  CGRect usedRectForTextContainer(const NSTextContainer& container) const;

  // Draws behind the glyphs at `origin` in the current drawing context of the caller's
  // layer; the base draws nothing (no background attributes here).
  virtual void drawBackgroundForGlyphRange(NSRange glyphRange, CGPoint origin);
  // Draws the lines touching the glyph range at `origin` into `context`.
  void drawGlyphsForGlyphRange(NSRange glyphRange, CGPoint origin, CGContext& context) const;

 private:
  struct Line {
    CGRect rect, usedRect;
    NSRange range;
    int layoutLine = 0;
  };
  // The lines of the current text and container, laid out again when either changed.
  const std::vector<Line>& lines() const;
  double layoutWidth() const;

  std::weak_ptr<NSTextStorage> storage_;
  std::vector<std::shared_ptr<NSTextContainer>> containers_;
  // the last layout
  mutable std::optional<NSAttributedString> laidOut_;
  mutable CGSize laidOutSize_;
  mutable double laidOutPadding_ = 0;
  mutable std::vector<Line> lines_;
};
