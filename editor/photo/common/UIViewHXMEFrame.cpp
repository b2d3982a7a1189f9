/*
 * Reads single components of a view's frame or centre and writes them back one at a time. The
 * setters copy the whole rectangle or point, change one part and set it again, so each goes
 * through the view's own setFrame or setCenter. Changing a size therefore keeps the origin and
 * moves the centre, while changing a centre keeps the size and moves the origin.
 */
#include "editor/photo/common/UIViewHXMEFrame.h"

#include "platform/ui/UIView.h"

double hxme_x(const UIView& view) { return view.frame().origin.x; }
double hxme_y(const UIView& view) { return view.frame().origin.y; }
double hxme_width(const UIView& view) { return view.frame().size.width; }
double hxme_height(const UIView& view) { return view.frame().size.height; }
CGSize hxme_size(const UIView& view) { return view.frame().size; }
CGPoint hxme_origin(const UIView& view) { return view.frame().origin; }
double hxme_centerX(const UIView& view) { return view.center().x; }
double hxme_centerY(const UIView& view) { return view.center().y; }

namespace {
// The change gets the copy by reference; nothing reaches the view until setFrame, which is called
// once per setter.
template <class Change>
void changeFrame(UIView& view, Change change) {
  CGRect frame = view.frame();
  change(frame);
  view.setFrame(frame);
}

// Kept apart from changeFrame because the centre is a property of its own, set without computing
// an origin from the size.
template <class Change>
void changeCenter(UIView& view, Change change) {
  CGPoint center = view.center();
  change(center);
  view.setCenter(center);
}
}  // namespace

void setHxme_x(UIView& view, double x) { changeFrame(view, [x](CGRect& f) { f.origin.x = x; }); }
void setHxme_y(UIView& view, double y) { changeFrame(view, [y](CGRect& f) { f.origin.y = y; }); }
void setHxme_width(UIView& view, double w) { changeFrame(view, [w](CGRect& f) { f.size.width = w; }); }
void setHxme_height(UIView& view, double h) { changeFrame(view, [h](CGRect& f) { f.size.height = h; }); }
void setHxme_size(UIView& view, CGSize s) { changeFrame(view, [s](CGRect& f) { f.size = s; }); }
void setHxme_origin(UIView& view, CGPoint o) { changeFrame(view, [o](CGRect& f) { f.origin = o; }); }
void setHxme_centerX(UIView& view, double x) { changeCenter(view, [x](CGPoint& c) { c.x = x; }); }
void setHxme_centerY(UIView& view, double y) { changeCenter(view, [y](CGPoint& c) { c.y = y; }); }
