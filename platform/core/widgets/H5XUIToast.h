#pragma once
// The core's toast: a short message (plain or rich text, with an optional icon) in a rounded
// box over a view, hiding itself after its time on the hand-driven clock. Every toast shown
// is posted as H5XUIToastDidShowNotification (the engine tells its observer, the host prints
// it). Main thread only; owned by its superview while shown.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/UIView.h"

class UIImage;
class UIImageView;
class UILabel;

// Posted on the main thread with an H5XUIToastShown as user info.
inline constexpr const char* H5XUIToastDidShowNotification = "H5XUIToastDidShowNotification";
struct H5XUIToastShown {
  std::string text;
  int64_t verticalAlignment = 0;  // 0 top, 1 centre, 2 bottom
};

class H5XUIToast : public UIView {
 public:
  // Vertical places (setVerticalAlignment).
  static constexpr int64_t kBottom = 1, kCenter = 2, kTop = 3;
  // Layout modes: the icon above the text, or beside it.
  static constexpr int64_t kLayoutBlock = 0, kLayoutInline = 1;
  static constexpr double kDefaultAutoHideTime = 2.0;

  // The core's own notices. verticalAlignment: 0 top, 1 centre, 2 bottom.
  static void show(const std::string& text, int64_t withVerticalAlignment);

  H5XUIToast();
  // A toast laid out in `superView`; `withType` YES for rich text.
  static std::shared_ptr<H5XUIToast> initWithSuperView(const std::shared_ptr<UIView>& superView, bool withType);

  // ---- settings ----
  bool isRichText() const { return richText_; }
  const std::string& baseURL() const { return baseURL_; }
  void setBaseURL(std::string url) { baseURL_ = std::move(url); }
  const nlohmann::json& richTextStyle() const { return richTextStyle_; }
  void setRichTextStyle(nlohmann::json style);
  const std::string& jsContextWebviewId() const { return webviewId_; }
  void setJsContextWebviewId(std::string id) { webviewId_ = std::move(id); }
  // The message; rich text is a small HTML subset (tags, "<br>", entities).
  const std::string& labelText() const { return labelText_; }
  void setLabelText(const std::string& text);
  // The text shown: the message, rich text reduced to its words and line breaks.
  std::string displayedText() const;
  CGSize imageSize() const { return imageSize_; }
  void setImageSize(CGSize size);
  std::shared_ptr<UIImage> iconImage() const { return iconImage_; }
  void setIconImage(std::shared_ptr<UIImage> image);
  int64_t layoutMode() const { return layoutMode_; }
  void setLayoutMode(int64_t mode);
  double autoHideTime() const { return autoHideTime_; }
  void setAutoHideTime(double seconds) { autoHideTime_ = seconds; }
  // Horizontal place: NO left, YES right; unset, centred.
  std::optional<bool> alignment() const { return alignment_; }
  void setAlignment(bool right);
  int64_t verticalAlignment() const { return verticalAlignment_; }
  void setVerticalAlignment(int64_t value);
  UIColor bkColor() const { return bkColor_; }
  void setBkColor(const UIColor& color);

  // ---- showing ----
  // Appears where the settings place it and starts the hide timer.
  virtual void show(bool animated);
  // Fades out and leaves the superview.
  virtual void hide(bool animated);
  bool isShowing() const { return showing_; }

  std::vector<std::string> accessibilityTitles() const override { return {displayedText()}; }

 protected:
  // What initWithSuperView sets, for subclasses.
  void initToast(const std::shared_ptr<UIView>& superView, bool richText);
  void layoutSubviews() override;
  // The view the toast is placed in.
  std::shared_ptr<UIView> placementView() const;

 private:
  void place();

  std::weak_ptr<UIView> superView_;
  bool richText_ = false;
  std::string baseURL_;
  nlohmann::json richTextStyle_;
  std::string webviewId_;
  std::string labelText_;
  CGSize imageSize_{0, 0};
  std::shared_ptr<UIImage> iconImage_;
  int64_t layoutMode_ = kLayoutBlock;
  double autoHideTime_ = kDefaultAutoHideTime;
  std::optional<bool> alignment_;
  int64_t verticalAlignment_ = kBottom;
  UIColor bkColor_ = UIColor::colorWithWhite(0, 0.8);
  bool showing_ = false;
  uint64_t showCount_ = 0;  // a later show or hide cancels an earlier timer
  std::shared_ptr<UILabel> label_;
  std::shared_ptr<UIImageView> icon_;
};
