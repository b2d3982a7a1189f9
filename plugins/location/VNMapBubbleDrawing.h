#pragma once
// What the drawn bubble and the label of a map component marker share: the copied drawing
// state, the title's measure (system font, wrapped at the screen's width less the insets,
// unlimited height) and the outline, a rounded rectangle in 32-bit floats with, for the
// bubble, a 10 × 5 pointer at the bottom middle. Plain functions; main thread.
#include <cstdint>
#include <string>

#include "platform/graphics/CGPath.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"

class CGContext;
class UILabel;

struct VNMapBubbleStyle {
  double borderRadius = 0;
  double borderWidth = 0;
  UIColor borderColor = UIColor::clearColor();
  UIColor bgColor = UIColor::whiteColor();
  UIColor color = UIColor::blackColor();
  double padding = 0;
  int64_t textAlign = 1;  // 0 left, 1 centre, 2 right
  double fontSize = 14;
};

inline constexpr double kVNMapBubblePointerHeight = 5;

// The title's size in the style's font, wrapping at the screen's width less the insets.
CGSize VNMapBubbleMeasureTitle(const std::string& title, const VNMapBubbleStyle& style);
// Gives the title label its frame, font, colour, text and alignment (unlimited lines).
void VNMapBubbleApplyTitle(UILabel& label, const std::string& title, const VNMapBubbleStyle& style, CGRect frame);
// The outline in a view of `size`; `pointer` adds the bubble's pointer below the body.
CGPath VNMapBubblePath(CGSize size, double borderWidth, double borderRadius, bool pointer);
// Fills the outline with bgColor and strokes it with borderColor at borderWidth.
void VNMapBubbleDraw(CGContext& context, CGSize size, const VNMapBubbleStyle& style, bool pointer);
