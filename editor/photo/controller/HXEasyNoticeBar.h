#pragma once
// A short message that drops in from the top of the key window over everything, stays a
// while and slides away. One notice at a time: showing one removes any other. While it shows
// the application takes the notice's status-bar style; every removal puts the old one back.
// Main thread only; the key window owns a shown bar, its animations hold it weakly.
#include <memory>
#include <string>

#include "editor/photo/controller/HXEasyNoticeBarConfig.h"
#include "platform/ui/UIView.h"

class NSBundle;
class UIImage;
class UIImageView;
class UILabel;

class HXEasyNoticeBar : public UIView {
 public:
  static std::shared_ptr<HXEasyNoticeBar> initWithConfig(std::shared_ptr<const HXEasyNoticeBarConfig> config);
  static std::shared_ptr<HXEasyNoticeBar> init() { return initWithFrame(CGRectZero); }
  static std::shared_ptr<HXEasyNoticeBar> initWithFrame(const CGRect& frame);
  explicit HXEasyNoticeBar(const CGRect& frame) : UIView(frame) {}

  // A bar of the configuration, shown for 2 seconds.
  static void showAnimationWithConfig(std::shared_ptr<const HXEasyNoticeBarConfig> config);
  // Removes every notice bar standing directly in the key window.
  static void hideAll();
  // The media editors' resource bundle, else the bundle of the bar's code.
  static std::shared_ptr<NSBundle> hx_noticeBarBundle();
  // The file `name` (with its extension) of that bundle as an image.
  static std::shared_ptr<UIImage> hx_noticeBarImageNamed(const std::string& name);

  // Drops in over 0.65 s, stays `duration` seconds, leaves in 0.25 s and is removed. Without
  // a key window nothing happens.
  void showWithDuration(double duration);

  std::shared_ptr<const HXEasyNoticeBarConfig> config() const { return config_; }
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<UIImageView> imageView() const { return imageView_.lock(); }
  int64_t currentStatusBarStyle() const { return currentStatusBarStyle_; }

 protected:
  void layoutSubviews() override;
  // Leaving its superview, by any route, restores the status-bar style.
  void willMoveToSuperview(UIView* newSuperview) override;

 private:
  void customInit();
  void configureSubviews();
  void updateLayoutSubviews();
  static std::shared_ptr<UIImage> iconForType(uint64_t type);

  std::shared_ptr<const HXEasyNoticeBarConfig> config_;
  std::weak_ptr<UILabel> titleLabel_;
  std::weak_ptr<UIImageView> imageView_;
  int64_t currentStatusBarStyle_ = 0;
};
