#pragma once
// Frame accessors of the media editors' views: each reads the view's frame (or centre) and
// each setter writes it back with only that component replaced. Main thread only.
#include "platform/ui/UIGeometry.h"

class UIView;

double hxme_x(const UIView& view);
double hxme_y(const UIView& view);
double hxme_width(const UIView& view);
double hxme_height(const UIView& view);
CGSize hxme_size(const UIView& view);
CGPoint hxme_origin(const UIView& view);
double hxme_centerX(const UIView& view);
double hxme_centerY(const UIView& view);

void setHxme_x(UIView& view, double x);
void setHxme_y(UIView& view, double y);
void setHxme_width(UIView& view, double width);
void setHxme_height(UIView& view, double height);
void setHxme_size(UIView& view, CGSize size);
void setHxme_origin(UIView& view, CGPoint origin);
void setHxme_centerX(UIView& view, double x);
void setHxme_centerY(UIView& view, double y);
