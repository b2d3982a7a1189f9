#pragma once
// The core's waiting view: a spinning wheel and a progress text in a box over a view, by
// default covering it so that nothing under it takes touches. It remembers the page that
// opened it, its id and the callback to answer when it goes away. Main thread only; owned
// by whoever opened it; holds its delegate and contexts weakly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/UIView.h"

class QLRCoreApp;
class QLRCoreAppFrame;
class QLRUIWaitingViewDelegate;
class UIActivityIndicatorView;
class UILabel;

class QLRUIWaitingView : public UIView {
 public:
  QLRUIWaitingView();
  // Made to cover `view`'s bounds.
  static std::shared_ptr<QLRUIWaitingView> initWithView(const std::shared_ptr<UIView>& view);
  // The progress overlay: a wheel without text covering the key window, shown at once;
  // hide() takes it down. Null when there is no key window.
  static std::shared_ptr<QLRUIWaitingView> showOverKeyWindow(bool animated);

  std::shared_ptr<QLRUIWaitingViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<QLRUIWaitingViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<QLRCoreAppFrame> JSFrameContext() const { return frame_.lock(); }
  void setJSFrameContext(const std::shared_ptr<QLRCoreAppFrame>& frame) { frame_ = frame; }
  std::shared_ptr<QLRCoreApp> appContext() const { return app_.lock(); }
  void setAppContext(const std::shared_ptr<QLRCoreApp>& app) { app_ = app; }

  // Options: "width", "height", "size" (font), "round", "padding" (lengths), "color" and
  // "background" (CSS colours), "modal" (covers the view, default YES), "padlock" (a tap
  // hides it, default NO), "loading" {"display": "block", "inline" or "none"}.
  const nlohmann::json& waitingOptions() const { return options_; }
  void setWaitingOptions(const nlohmann::json& options);
  const std::string& detailsLabelText() const { return detailsText_; }
  void setDetailsLabelText(const std::string& text);
  const std::string& UUID() const { return uuid_; }
  void setUUID(std::string uuid) { uuid_ = std::move(uuid); }
  const std::string& callBackID() const { return callBackID_; }
  void setCallBackID(std::string id) { callBackID_ = std::move(id); }
  bool isModal() const { return modal_; }
  bool padlock() const { return padlock_; }
  // The box with the wheel and the text.
  std::shared_ptr<UIView> box() const { return box_; }

  void show(bool animated);
  // Hides itself and tells the delegate.
  void hide(bool animated);
  bool isShowing() const { return showing_; }
  // Covers `bounds` (the parent's) again and centres the box.
  void autoLayout(const CGRect& bounds);

  bool pointInside(CGPoint point) const override;
  std::vector<std::string> accessibilityTitles() const override { return {detailsText_}; }

 protected:
  void layoutSubviews() override;

 private:
  void handleTap();

  std::weak_ptr<QLRUIWaitingViewDelegate> delegate_;
  std::weak_ptr<QLRCoreAppFrame> frame_;
  std::weak_ptr<QLRCoreApp> app_;
  nlohmann::json options_ = nlohmann::json::object();
  std::string detailsText_;
  std::string uuid_;
  std::string callBackID_;
  bool modal_ = true;
  bool padlock_ = false;
  bool showing_ = false;
  std::string loadingDisplay_ = "block";
  double padding_ = 10;
  std::optional<double> width_, height_;
  std::shared_ptr<UIView> box_;
  std::shared_ptr<UIActivityIndicatorView> wheel_;
  std::shared_ptr<UILabel> label_;
};
