#pragma once
// Drawing helpers of the media editors' views: capturing a view (or a rectangle of it) as
// an image, the colour at a point, corner radii and shadow paths. Main thread only.
#include <memory>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"

class UIImage;
class UIView;

// The view's tree at the main screen's scale: the zero rectangle captures its bounds.
std::shared_ptr<UIImage> HXME_captureImage(UIView& view);
// A canvas of `rect`'s size with the view (in its bounds' size) drawn at (-x, -y).
std::shared_ptr<UIImage> HXME_captureImageAtFrame(UIView& view, const CGRect& rect);
// The view's layer rendered into a 1 x 1 bitmap (premultiplied alpha last) at the point.
UIColor HXME_colorOfPoint(UIView& view, CGPoint point);
// Above 0: clips to the rounded bounds and rasterises at the screen's scale; otherwise
// undoes all of it.
void HXME_setCornerRadius(UIView& view, float radius);
void HXME_setCornerRadiusWithoutMasks(UIView& view, float radius);
// Shadow paths from the layer's shadow radius s: four bands around the edges, or the
// bounds grown by s / 2 as a circle; no path while s is 0.
void HXME_updateSquareShadow(UIView& view);
void HXME_updateCircleShadow(UIView& view);
