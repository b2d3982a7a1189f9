#include "plugins/media/picker/UIViewVNLayout.h"

#include <vector>

#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CAAnimationDelegate.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

namespace {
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

// The three steps of a bounce, each starting where the one before left the scale. It keeps
// itself alive while its steps run (animations hold their delegates weakly).
class Bounce : public CAAnimationDelegate, public std::enable_shared_from_this<Bounce> {
 public:
  struct Step {
    double duration, scale;
  };
  Bounce(std::shared_ptr<CALayer> layer, std::vector<Step> steps) : layer_(std::move(layer)), steps_(std::move(steps)) {}

  void start() {
    self_ = shared_from_this();
    run(scaleOnScreen(*layer_));
  }
  void animationDidStop(CAAnimation&, bool finished) override {
    if (!finished || ++next_ == steps_.size()) {
      self_.reset();
      return;
    }
    run(steps_[next_ - 1].scale);
  }
  static double scaleOnScreen(const CALayer& layer) {
    if (auto v = layer.presentationValue(kScaleKeyPath))
      if (auto* d = std::get_if<double>(&*v)) return *d;
    return 1;
  }

 private:
  void run(double from) {
    auto animation = CABasicAnimation::animationWithKeyPath(kScaleKeyPath);
    animation->setFromValue(from);
    animation->setToValue(steps_[next_].scale);
    animation->setDuration(steps_[next_].duration);
    animation->setDelegate(shared_from_this());
    layer_->addAnimation(animation, kScaleKeyPath);
  }

  std::shared_ptr<CALayer> layer_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::shared_ptr<Bounce> self_;
};
}  // namespace

void showOscillatoryAnimationWithLayer(const std::shared_ptr<CALayer>& layer, uint64_t type) {
  if (!layer) return;
  const double scale1 = type == 0 ? 1.15 : 0.5;
  const double scale2 = type == 0 ? 0.92 : 1.15;
  std::make_shared<Bounce>(layer, std::vector<Bounce::Step>{{0.15, scale1}, {0.15, scale2}, {0.1, 1.0}})->start();
}
