#pragma once
// The bubble above a selected marker: a text (one line per "\n" part) and an icon on a grey
// rounded body with a pointer at its bottom centre, or, in content mode, only a picture. A tap
// on it tells the delegate. Main thread only; the marker view owns it, it holds its delegate
// weakly.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIView.h"

class UIImage;
class UIImageView;
class UILabel;
class ZPMapBubbleView;

class ZPMapBubbleViewDelegate {
 public:
  virtual ~ZPMapBubbleViewDelegate() = default;
  virtual void click(ZPMapBubbleView& bubble) = 0;
};

class ZPMapBubbleView : public UIView {
 public:
  // Made with its tap recognizer.
  static std::shared_ptr<ZPMapBubbleView> make(std::weak_ptr<ZPMapBubbleViewDelegate> delegate);

  bool userContentImg() const { return userContentImg_; }
  std::shared_ptr<UILabel> textView() const { return textView_; }
  std::shared_ptr<UIImageView> iconView() const { return iconView_; }
  // None leaves the bubble as it is.
  void setText(const std::optional<std::string>& text);
  void setIcon(const std::shared_ptr<UIImage>& image);
  // Content mode for good: the text is emptied and hidden, the picture shown in the icon view.
  void setContentImage(const std::shared_ptr<UIImage>& image);
  // The size the layout gives (and places the text and icon views for it).
  CGSize needLayout();

  void drawRect(CGContext& context, CGRect rect) override;

 private:
  std::shared_ptr<UILabel> textView_;
  std::shared_ptr<UIImageView> iconView_;
  bool userContentImg_ = false;
  std::weak_ptr<ZPMapBubbleViewDelegate> delegate_;
};
