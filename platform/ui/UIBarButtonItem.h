#pragma once
// A button in a navigation bar or toolbar: a title, an image, a system item or a custom
// view, with a target (held weakly) and action. The title attributes of items inside
// controllers of a class are set through appearanceWhenContainedInInstancesOfClasses and
// taken by the navigation bar as it makes the items' buttons. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UITextAttributes.h"

class UIImage;
class UIView;
class UIViewController;

// The appearance of the bar button items shown inside controllers of one class.
class UIBarButtonItemContainedAppearance {
 public:
  void setTitleTextAttributes(const UITextAttributes& attributes, uint64_t state) { titleAttributes_[state] = attributes; }
  std::optional<UITextAttributes> titleTextAttributesForState(uint64_t state) const;

 private:
  std::map<uint64_t, UITextAttributes> titleAttributes_;
};

// UIBarButtonSystemItem, as the platform numbers it (the ones in use).
enum class UIBarButtonSystemItem : int64_t {
  Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, FlexibleSpace = 5, FixedSpace = 6, Compose = 7,
  Reply = 8, Action = 9, Organize = 10, Bookmarks = 11, Search = 12, Refresh = 13, Stop = 14, Camera = 15,
  Trash = 16, Play = 17, Pause = 18, Rewind = 19, FastForward = 20, Undo = 21, Redo = 22
};
// UIBarButtonItemStyle.
enum class UIBarButtonItemStyle : int64_t { Plain = 0, Bordered = 1, Done = 2 };

class UIBarButtonItem : public NSObject {
 public:
  using Action = std::function<void(UIBarButtonItem&)>;

  static std::shared_ptr<UIBarButtonItem> initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                        const std::shared_ptr<NSObject>& target, Action action);
  static std::shared_ptr<UIBarButtonItem> initWithImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                                        const std::shared_ptr<NSObject>& target, Action action);
  static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItem(UIBarButtonSystemItem item,
                                                                      const std::shared_ptr<NSObject>& target,
                                                                      Action action);
  static std::shared_ptr<UIBarButtonItem> initWithCustomView(std::shared_ptr<UIView> view);

  std::string title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }
  std::shared_ptr<UIImage> image() const { return image_; }
  UIBarButtonItemStyle style() const { return style_; }
  std::shared_ptr<UIView> customView() const { return customView_; }
  bool isSpace() const { return systemItem_ == int64_t(UIBarButtonSystemItem::FlexibleSpace) || systemItem_ == int64_t(UIBarButtonSystemItem::FixedSpace); }
  bool isFlexibleSpace() const { return systemItem_ == int64_t(UIBarButtonSystemItem::FlexibleSpace); }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }

  // What the bar does when the item's button is tapped.
  void performAction();

  // The appearance for items inside a `Container` (or a subclass); one per class.
  template <class Container>
  static UIBarButtonItemContainedAppearance& appearanceWhenContainedInInstancesOfClasses() {
    return containedAppearance(typeid(Container), [](const UIViewController& vc) {
      return dynamic_cast<const Container*>(&vc) != nullptr;
    });
  }
  // The title attributes for an item shown by `container`: each attribute from the nearest
  // of `container` and its parents that has an appearance with it.
  static UITextAttributes appearanceTitleTextAttributes(const UIViewController& container, uint64_t state);
  static void TEST_resetAppearance();

 private:
  static UIBarButtonItemContainedAppearance& containedAppearance(std::type_index type,
                                                                 std::function<bool(const UIViewController&)> isContainer);

  std::string title_;
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<UIView> customView_;
  UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
  int64_t systemItem_ = -1;
  std::weak_ptr<NSObject> target_;
  bool hasTarget_ = false;
  Action action_;
  double width_ = 0;
  bool enabled_ = true;
  int64_t tag_ = 0;
};
