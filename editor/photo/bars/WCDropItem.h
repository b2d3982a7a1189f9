#pragma once
// The drop-down menu's row: an optional icon and a title, each with a value for the normal
// (0) and the selected (1) state; its row view is built on first request and kept. Main
// thread only; owned by whoever made it and by the menus it was added to.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "editor/photo/bars/WCDropItemProtocol.h"
#include "platform/ui/UIColor.h"

class UIImage;
class UIImageView;
class UILabel;

class WCDropItem : public WCDropItemProtocol {
 public:
  static std::shared_ptr<WCDropItem> init() { return std::make_shared<WCDropItem>(); }

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // setTitleColor:forState: and setImage:forState:; none removes the state's entry.
  void setTitleColor(std::optional<UIColor> color, int64_t state);
  void setImage(std::shared_ptr<UIImage> image, int64_t state);
  std::optional<UIColor> colorForState(int64_t state) const;
  std::shared_ptr<UIImage> imageForState(int64_t state) const;
  std::shared_ptr<UIImageView> imageView() const { return imageView_.lock(); }
  std::shared_ptr<UILabel> textLabel() const { return textLabel_.lock(); }

  std::shared_ptr<UIView> displayView() override;
  bool isSelected() const override { return selected_; }
  void setSelected(bool selected) override;
  const Handler& tapHandler() const override { return tapHandler_; }
  void setTapHandler(Handler h) override { tapHandler_ = std::move(h); }
  const Handler& doubleTapHandler() const override { return doubleTapHandler_; }
  void setDoubleTapHandler(Handler h) override { doubleTapHandler_ = std::move(h); }
  const Handler& longPressHandler() const override { return longPressHandler_; }
  void setLongPressHandler(Handler h) override { longPressHandler_ = std::move(h); }

 private:
  int64_t state() const { return selected_ ? 1 : 0; }

  bool selected_ = false;
  std::shared_ptr<UIView> displayView_;
  Handler tapHandler_, doubleTapHandler_, longPressHandler_;
  std::string title_;
  std::map<int64_t, UIColor> titleColorDict_;
  std::map<int64_t, std::shared_ptr<UIImage>> imageDict_;
  std::weak_ptr<UIImageView> imageView_;
  std::weak_ptr<UILabel> textLabel_;
};
