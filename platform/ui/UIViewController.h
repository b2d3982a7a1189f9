#pragma once
// A screen's controller: owns its view, loaded on first use, and its child controllers and
// the controller it presents. Anything pointing back up (parent, navigation controller,
// presenting controller) is weak. Appearance calls follow the platform's order; the "did"
// half comes when the transition ends (after the animation on the clock, or on the next
// main-queue turn). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/LiveObjectCount.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"

class UINavigationController;

// UIModalPresentationStyle, as the platform numbers it.
enum class UIModalPresentationStyle : int64_t {
  FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3, Custom = 4, OverFullScreen = 5,
  OverCurrentContext = 6, Popover = 7, Automatic = -2
};

class UIViewController : public UIResponder {
 public:
  std::shared_ptr<UIView> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded() { view(); }
  std::string title() const { return title_; }
  void setTitle(const std::string& title);
  std::shared_ptr<UINavigationItem> navigationItem();

  std::shared_ptr<UINavigationController> navigationController() const;
  std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<UIViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(UIViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(UIViewController* /*parent*/) {}

  // ---- presentation ----
  // The controller this one (or the controller presenting for it) presents.
  std::shared_ptr<UIViewController> presentedViewController() const;
  std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
  void setPresentedViewController(std::shared_ptr<UIViewController> vc) { presented_ = std::move(vc); }
  UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
  void setModalPresentationStyle(UIModalPresentationStyle s) { modalPresentationStyle_ = s; }
  // A controller modal in presentation keeps its sheet from being swiped away while it shows.
  bool isModalInPresentation() const { return modalInPresentation_; }
  void setModalInPresentation(bool modal) { modalInPresentation_ = modal; }
  // Does nothing (and never calls completion) while this controller already presents one or
  // is not on screen, as on the platform.
  void presentViewController(const std::shared_ptr<UIViewController>& vc, bool animated,
                             std::function<void()> completion = nullptr);
  // Dismisses what this controller presents, or this controller if it was presented.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  // Runs the block once this controller's dismissal has ended (the platform's transition
  // coordinator completion); on the next main-queue turn when it is not being dismissed.
  void whenDismissed(std::function<void()> block);
  // The app's end: lets go of the controllers presented over this one (the whole chain) and
  // takes their views off screen, with no appearance calls and nothing left queued.
  void releasePresentedChain();

  // ---- appearance ----
  // Sends the will-half (and to the children that show) unless already in that state.
  void beginAppearanceTransition(bool isAppearing, bool animated);
  void endAppearanceTransition();
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }

  // ---- rotation, status bar ----
  virtual int64_t supportedInterfaceOrientations();
  virtual bool shouldAutorotate() { return true; }
  virtual bool shouldAutorotateToInterfaceOrientation(int64_t orientation);
  virtual bool prefersStatusBarHidden() { return false; }
  virtual int64_t preferredStatusBarStyle();
  virtual int64_t preferredStatusBarUpdateAnimation();
  virtual bool prefersHomeIndicatorAutoHidden() { return false; }
  virtual void willAnimateRotationToInterfaceOrientation(int64_t, double) {}
  // The view is about to take a new size (the phone turned). Passes it on to the children
  // and the presented controller: overrides call this one.
  virtual void viewWillTransitionToSize(CGSize size);
  virtual void didReceiveMemoryWarning() {}
  // The interface style (light or dark) changed; every controller whose view is in a window
  // hears it once.
  virtual void traitCollectionDidChange() {}

  // Controllers answer the appearance-update request from system version 7 on.
  bool respondsToStatusBarAppearanceUpdate() const;
  void setNeedsStatusBarAppearanceUpdate();
  int statusBarAppearanceUpdates() const { return statusBarAppearanceUpdates_; }
  void setNeedsUpdateOfHomeIndicatorAutoHidden() { ++homeIndicatorUpdates_; }
  int homeIndicatorUpdates() const { return homeIndicatorUpdates_; }

  // Around each layout pass of the view (its layoutSubviews), as the platform calls them.
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // The living controller whose view `view` is, for the view's layout pass; null for others.
  static std::shared_ptr<UIViewController> controllerOfView(const UIView& view);
  ~UIViewController() override;
  // Controllers alive in the process.
  static int64_t liveCount() { return LiveObjectCount<UIViewController>::alive(); }

  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool v) { adjustsScrollViewInsets_ = v; }

 protected:
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  void setView(std::shared_ptr<UIView> view);
  // The children whose appearance follows this controller's (all, by default).
  virtual std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const { return children_; }
  // How long the platform's default transitions take.
  static constexpr double kTransitionDuration = 0.3;

 private:
  LiveObjectCount<UIViewController> live_;
  friend class UINavigationController;
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  void registerViewOwner();
  bool coversPresenter() const;
  // A page or form sheet over a presenter that stays on screen: shown in a sheet container.
  bool isSheet() const;
  // Takes this presented controller's view (and its sheet container) off screen.
  void removePresentedView();
  static void dropPresentedChain(UIViewController& vc);
  CGRect presentedFrame(const CGRect& windowBounds) const;

  std::shared_ptr<UIView> view_;
  std::string title_;
  std::shared_ptr<UINavigationItem> navigationItem_;
  std::weak_ptr<UINavigationController> navigationController_;
  std::weak_ptr<UIViewController> parent_;
  std::vector<std::shared_ptr<UIViewController>> children_;
  std::shared_ptr<UIViewController> presented_;
  std::weak_ptr<UIViewController> presenting_;
  UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::Automatic;
  bool modalInPresentation_ = false;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearanceAnimated_ = false;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  std::vector<std::function<void()>> whenDismissed_;
  // Where the presenter's view was before a covering presentation took it off screen.
  std::weak_ptr<UIView> coveredSuperview_;
  size_t coveredIndex_ = 0;
  int statusBarAppearanceUpdates_ = 0;
  int homeIndicatorUpdates_ = 0;
  bool adjustsScrollViewInsets_ = true;
};
