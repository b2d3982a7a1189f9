#pragma once
// The picker's frame accessors of views (the photo editor lays out with them too): edges,
// sizes, centres and origin in points, each setter keeping what its row says; and the
// bounce of a selection mark. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/graphics/CGGeometry.h"

class CALayer;
class UIView;

double vnqm_left(const UIView& view);
void setVnqm_left(UIView& view, double x);
double vnqm_top(const UIView& view);
void setVnqm_top(UIView& view, double y);
double vnqm_right(const UIView& view);
void setVnqm_right(UIView& view, double right);  // moves x, width kept
double vnqm_bottom(const UIView& view);
void setVnqm_bottom(UIView& view, double bottom);  // moves y, height kept
double vnqm_width(const UIView& view);
void setVnqm_width(UIView& view, double width);
double vnqm_height(const UIView& view);
void setVnqm_height(UIView& view, double height);
double vnqm_centerX(const UIView& view);
void setVnqm_centerX(UIView& view, double x);
double vnqm_centerY(const UIView& view);
void setVnqm_centerY(UIView& view, double y);
CGPoint vnqm_origin(const UIView& view);
void setVnqm_origin(UIView& view, CGPoint origin);
CGSize vnqm_size(const UIView& view);
void setVnqm_size(UIView& view, CGSize size);

// Type 0 grows (1.15, 0.92, 1.0), any other shrinks first (0.5, 1.15, 1.0): three chained
// steps of the layer's "transform.scale", 0.15 s, 0.15 s and 0.1 s, the first from the
// scale on screen, run as one animation the layer holds.
void showOscillatoryAnimationWithLayer(const std::shared_ptr<CALayer>& layer, uint64_t type);
