#pragma once
// The text bar's layout manager: draws a rounded background behind each line while the
// user types, and exports it as layout data. Lines are the used rectangles of the line
// fragments (one per y), snapped together where their edges almost line up. Main thread.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "editor/photo/stickers/HXTextLayoutData.h"
#include "platform/graphics/NSLayoutManager.h"

class HXTextViewBackgroundLayoutManager : public NSLayoutManager {
 public:
  HXTextViewBackgroundLayoutManager() { customInit(); }

  const std::optional<UIColor>& usedColor() const { return usedColor_; }
  void setUsedColor(std::optional<UIColor> color) { usedColor_ = color; }
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  double radius() const { return radius_; }
  void setRadius(double radius) { radius_ = radius; }
  std::vector<CGRect>& rectArray() { return rectArray_; }
  std::vector<CGRect>& allRectArray() { return allRectArray_; }
  std::map<double, CGRect>& allRectDict() { return allRectDict_; }
  double isCleanAllRectArray() const { return cleanAllRectArray_; }
  void setCleanAllRectArray(double clean) { cleanAllRectArray_ = clean; }

  std::vector<CGRect> allUsedRects() const { return allRectArray_; }
  HXTextLayoutData layoutData() const;
  // Style, colour and radius only; the rectangle caches stay.
  void setLayoutData(const HXTextLayoutData& data);

  // Draws into the current drawing context (UIGraphicsGetCurrentContext).
  void drawBackgroundForGlyphRange(NSRange glyphRange, CGPoint origin) override;

  // The snapping pass over allRectArray.
  void preProccess();
  void processRectIndex(int32_t index);

 private:
  void customInit() { radius_ = 0.18; }

  int64_t maxIndex_ = 0;
  std::optional<UIColor> usedColor_;
  int64_t type_ = HXTextBackgroundTypeNone;
  double radius_ = 0;
  std::vector<CGRect> rectArray_;
  std::vector<CGRect> allRectArray_;
  std::map<double, CGRect> allRectDict_;
  double cleanAllRectArray_ = 0;
  // The entry states of the calls of processRectIndex now running: a call that meets one of
  // them again would repeat it for ever, so it stops there.
  std::vector<std::pair<int32_t, std::vector<CGRect>>> running_;
};
