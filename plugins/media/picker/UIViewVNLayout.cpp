/*
 * Moves and resizes views through their frame or centre, and plays a three-step scale bounce on a
 * layer. Edge, size and origin setters share one read-change-write helper, while the centre
 * setters go through the view's centre and leave its size alone. The bounce is one animation
 * object that works out its scale from elapsed time; it is built per call and handed to the layer,
 * so nothing is remembered here between calls.
 */
#include "plugins/media/picker/UIViewVNLayout.h"

#include <vector>

#include "platform/ui/CAAnimation.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

namespace {
// Edits a copy of the whole frame and writes it back once, so whatever `change` leaves alone keeps
// its value.
template <class Change>
void changeFrame(UIView& view, Change change) {
  CGRect frame = view.frame();
  change(frame);
  view.setFrame(frame);
}
}  // namespace

double vnqm_left(const UIView& view) { return view.frame().origin.x; }
void setVnqm_left(UIView& view, double x) { changeFrame(view, [x](CGRect& f) { f.origin.x = x; }); }
double vnqm_top(const UIView& view) { return view.frame().origin.y; }
void setVnqm_top(UIView& view, double y) { changeFrame(view, [y](CGRect& f) { f.origin.y = y; }); }
double vnqm_right(const UIView& view) { return view.frame().origin.x + view.frame().size.width; }
// Uses the width at the time of the call, so set the width first when both change: with width 50,
// right 100 gives x 50, and a later width of 80 pushes the right edge to 130.
void setVnqm_right(UIView& view, double right) { changeFrame(view, [right](CGRect& f) { f.origin.x = right - f.size.width; }); }
double vnqm_bottom(const UIView& view) { return view.frame().origin.y + view.frame().size.height; }
void setVnqm_bottom(UIView& view, double bottom) {
  changeFrame(view, [bottom](CGRect& f) { f.origin.y = bottom - f.size.height; });
}
double vnqm_width(const UIView& view) { return view.frame().size.width; }
void setVnqm_width(UIView& view, double width) { changeFrame(view, [width](CGRect& f) { f.size.width = width; }); }
double vnqm_height(const UIView& view) { return view.frame().size.height; }
void setVnqm_height(UIView& view, double height) { changeFrame(view, [height](CGRect& f) { f.size.height = height; }); }
double vnqm_centerX(const UIView& view) { return view.center().x; }
void setVnqm_centerX(UIView& view, double x) { view.setCenter(CGPointMake(x, view.center().y)); }
double vnqm_centerY(const UIView& view) { return view.center().y; }
void setVnqm_centerY(UIView& view, double y) { view.setCenter(CGPointMake(view.center().x, y)); }
CGPoint vnqm_origin(const UIView& view) { return view.frame().origin; }
void setVnqm_origin(UIView& view, CGPoint origin) { changeFrame(view, [origin](CGRect& f) { f.origin = origin; }); }
CGSize vnqm_size(const UIView& view) { return view.frame().size; }
void setVnqm_size(UIView& view, CGSize size) { changeFrame(view, [size](CGRect& f) { f.size = size; }); }

namespace {
constexpr const char* kScaleKeyPath = "transform.scale";

// The three steps of a bounce as one animation, each step moving linearly from where the one
// before left the scale. One animation the layer owns: a chain of animations that kept itself
// alive between steps outlived a layer that went before its last step.
class Bounce : public CAAnimation {
 public:
  struct Step {
    double duration, scale;
  };
  // Sums the member, since the parameter has been moved from. The total, 0.4 s for the selection
  // bounce, is what valueAt needs to turn progress into seconds.
  Bounce(double from, std::vector<Step> steps) : from_(from), steps_(std::move(steps)) {
    double total = 0;
    for (const auto& step : steps_) total += step.duration;
    setDuration(total);
  }
  std::string keyPath() const override { return kScaleKeyPath; }
  std::optional<CAAnimationValue> valueAt(double progress) const override {
    // Progress 0.5 of 0.4 s is 0.2 s: the first step uses up 0.15, and the 0.05 left is a third of
    // the second, so a type 0 bounce stands at about 1.073, between 1.15 and 0.92.
    double at = progress * duration(), from = from_;
    for (const auto& step : steps_) {
      if (at <= step.duration) return from + (step.scale - from) * (at / step.duration);
      at -= step.duration;
      from = step.scale;
    }
    // Reached with no steps, or when rounding leaves `at` a hair past the last one; the scale then
    // rests at the last target.
    return from;
  }
  // Starting from the presented scale keeps a bounce begun during another from jumping; 1 stands
  // in when there is no such value or it is not a double.
  static double scaleOnScreen(const CALayer& layer) {
    if (auto v = layer.presentationValue(kScaleKeyPath))
      if (auto* d = std::get_if<double>(&*v)) return *d;
    return 1;
  }

 private:
  double from_;
  std::vector<Step> steps_;
};
}  // namespace

void showOscillatoryAnimationWithLayer(const std::shared_ptr<CALayer>& layer, uint64_t type) {
  if (!layer) return;
  const double scale1 = type == 0 ? 1.15 : 0.5;
  const double scale2 = type == 0 ? 0.92 : 1.15;
  auto bounce = std::make_shared<Bounce>(Bounce::scaleOnScreen(*layer),
                                         std::vector<Bounce::Step>{{0.15, scale1}, {0.15, scale2}, {0.1, 1.0}});
  // The layer's own scale is never set here; the last step ends at 1.0, so an unscaled layer shows
  // no jump once the animation is over.
  layer->addAnimation(bounce, kScaleKeyPath);
}
