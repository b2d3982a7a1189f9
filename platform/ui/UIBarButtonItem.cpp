#include "platform/ui/UIBarButtonItem.h"

namespace {
const char* systemTitle(UIBarButtonSystemItem item) {
  switch (item) {
    case UIBarButtonSystemItem::Done: return "Done";
    case UIBarButtonSystemItem::Cancel: return "Cancel";
    case UIBarButtonSystemItem::Edit: return "Edit";
    case UIBarButtonSystemItem::Save: return "Save";
    case UIBarButtonSystemItem::Add: return "+";
    case UIBarButtonSystemItem::Undo: return "Undo";
    case UIBarButtonSystemItem::Redo: return "Redo";
    default: return "";
  }
}
}  // namespace

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                                const std::shared_ptr<NSObject>& target, Action action) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->title_ = title;
  item->style_ = style;
  item->target_ = target;
  item->hasTarget_ = target != nullptr;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                                                const std::shared_ptr<NSObject>& target, Action action) {
  auto item = initWithTitle("", style, target, std::move(action));
  item->image_ = std::move(image);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem system,
                                                                              const std::shared_ptr<NSObject>& target,
                                                                              Action action) {
  auto item = initWithTitle(systemTitle(system), system == UIBarButtonSystemItem::Done ? UIBarButtonItemStyle::Done
                                                                                      : UIBarButtonItemStyle::Plain,
                            target, std::move(action));
  item->systemItem_ = int64_t(system);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(std::shared_ptr<UIView> view) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

void UIBarButtonItem::performAction() {
  if (!enabled_ || !action_) return;
  auto self = selfAs<UIBarButtonItem>();
  auto keep = target_.lock();
  if (hasTarget_ && !keep) return;
  auto action = action_;
  action(*this);
}
