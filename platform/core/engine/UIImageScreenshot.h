#pragma once
// The core's snapshot helpers, categories of the image class: a picture of what a view or a
// window shows now, cut to a rectangle, and the white test of a picture. The snapshots draw
// the view tree, so they run on the main thread only; the white test runs on any thread.
#include <cstdint>
#include <memory>

#include "platform/graphics/CGImagePureWhite.h"
#include "platform/ui/UIGeometry.h"

class QLRCoreAppFrame;
class UIImage;
class UIView;

// screenshot:clipRect: of a view: the part of the view inside `clipRect`, which is given
// where the view's frame is (its superview's coordinates), so the view's own frame gives the
// whole view. At the screen's scale, subviews included. Null when the rectangle and the
// view do not overlap.
std::shared_ptr<UIImage> screenshot(UIView& view, CGRect clipRect);
// screenshot:clipRect: of a window: its view, with the page's web view made when it has
// none yet, the rectangle given where the window's frame is (the app window's content view).
std::shared_ptr<UIImage> screenshot(QLRCoreAppFrame& frame, CGRect clipRect);

// checkImageIsPureWhite:option: over the picture's pixels as they are meant to be seen; the
// option is a position type (CGImageWhiteRegion). True for an image without pixels.
bool checkImageIsPureWhite(const UIImage& image, int64_t option = CGImageWhiteRegionWhole);
