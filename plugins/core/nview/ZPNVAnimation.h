#pragma once
// One page-like transition between two views (a slide to or from the right edge, or a pop
// of one view over another, dimmed), on the UI layer's animations, and its undoing. Kept by
// the native views plugin until cleared; it holds its views until then. Main thread only.
#include <functional>
#include <memory>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"
#include "plugins/core/nview/ZPNVAnimationOptions.h"

class UIView;

class ZPNVAnimation : public NSObject {
 public:
  using Completion = std::function<void(const std::shared_ptr<ZPNVAnimation>&)>;

  // Makes the transition of `topView` (may be null) over `bottomView` and starts it at once.
  static std::shared_ptr<ZPNVAnimation> beginAnimationView(std::shared_ptr<UIView> topView,
                                                          std::shared_ptr<UIView> bottomView,
                                                          const ZPNVAnimationOptions& options, Completion complete);

  // Records both frames and runs the transition; the completion, when given, hears its end.
  void start();
  // Puts both views back as they were before the transition and lets go of them.
  void clearAnimation();

  std::shared_ptr<UIView> topView() const { return topView_; }
  void setTopView(std::shared_ptr<UIView> v) { topView_ = std::move(v); }
  std::shared_ptr<UIView> bottomView() const { return bottomView_; }
  void setBottomView(std::shared_ptr<UIView> v) { bottomView_ = std::move(v); }
  std::shared_ptr<ZPNVAnimationOptions> options() const { return options_; }
  void setOptions(std::shared_ptr<ZPNVAnimationOptions> o) { options_ = std::move(o); }
  const Completion& completionBlock() const { return completionBlock_; }
  void setCompletionBlock(Completion c) { completionBlock_ = std::move(c); }
  CGRect finallyTPRect() const { return finallyTPRect_; }
  CGRect finallyBVRect() const { return finallyBVRect_; }
  bool topViewHidden() const { return topViewHidden_; }
  void setTopViewHidden(bool h) { topViewHidden_ = h; }
  bool bottomViewHidden() const { return bottomViewHidden_; }
  void setBottomViewHidden(bool h) { bottomViewHidden_ = h; }
  bool topViewInSuperview() const { return topViewInSuperview_; }
  void setTopViewInSuperview(bool s) { topViewInSuperview_ = s; }
  bool bottomViewInSuperview() const { return bottomViewInSuperview_; }
  void setBottomViewInSuperview(bool s) { bottomViewInSuperview_ = s; }

  // The black view a pop lays over the bottom view, while it is there.
  std::shared_ptr<UIView> TEST_dimmingView() const { return dimmingView_; }

 private:
  void addDimmingView(double alpha);
  void removeDimmingView();
  void finish(int64_t type);

  std::shared_ptr<UIView> topView_;
  std::shared_ptr<UIView> bottomView_;
  std::shared_ptr<ZPNVAnimationOptions> options_;
  Completion completionBlock_;
  CGRect finallyTPRect_ = CGRectZero;
  CGRect finallyBVRect_ = CGRectZero;
  bool topViewHidden_ = false;
  bool bottomViewHidden_ = false;
  bool topViewInSuperview_ = false;
  bool bottomViewInSuperview_ = false;
  std::shared_ptr<UIView> dimmingView_;
  bool started_ = false;
  bool cleared_ = false;  // ends that arrive after clearAnimation change nothing
};
