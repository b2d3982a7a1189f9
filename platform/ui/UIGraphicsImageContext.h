#pragma once
// Image contexts: UIGraphicsBeginImageContextWithOptions makes a bitmap context (origin
// top-left, `scale` pixels a point; 0 means the screen's scale) and makes it current until
// UIGraphicsEndImageContext. Main thread only, like the rest of UIKit drawing.
#include <memory>

#include "platform/ui/UIGeometry.h"

class UIImage;

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The current image context's pixels as an image of its scale; null without one.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();
