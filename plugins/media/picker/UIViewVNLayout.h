#pragma once
// The picker's frame accessors of views that the photo editor lays out with. Main thread only.
class UIView;

double vnqm_width(const UIView& view);
double vnqm_height(const UIView& view);
