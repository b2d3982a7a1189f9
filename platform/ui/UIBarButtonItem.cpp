/*
 * Builds bar button items, runs their actions and works out the title attributes they take from
 * the controllers around them. The title, image and system item factories share initWithTitle,
 * which records the target and action that performAction later uses. Appearances live in one list
 * for the whole process, filled by containedAppearance and searched by
 * appearanceTitleTextAttributes.
 */
#include "platform/ui/UIBarButtonItem.h"

#include <vector>

#include "platform/ui/UIViewController.h"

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
    // Spaces and the remaining system items have no title of their own.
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
  // A weak pointer that was never set looks like one whose target has died; this flag lets
  // performAction tell them apart.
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
  // isSpace() and isFlexibleSpace() compare this number; items from the other factories keep -1
  // and so are never spaces.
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
  // The action may drop the last outside reference to the item or its target, so both are held
  // until it returns.
  auto self = selfAs<UIBarButtonItem>();
  auto keep = target_.lock();
  // An item made without a target still runs its action; one whose target has died does nothing.
  if (hasTarget_ && !keep) return;
  auto action = action_;
  action(*this);
}

// ---- appearance ----

namespace {
struct ContainedAppearance {
  std::type_index type;
  std::function<bool(const UIViewController&)> isContainer;
  UIBarButtonItemContainedAppearance appearance;
};
// In the order the classes were first named; main thread only.
std::vector<ContainedAppearance>& containedAppearances() {
  static std::vector<ContainedAppearance> all;
  return all;
}
}  // namespace

// Matches the exact state, without falling back to another one.
std::optional<UITextAttributes> UIBarButtonItemContainedAppearance::titleTextAttributesForState(uint64_t state) const {
  auto it = titleAttributes_.find(state);
  if (it == titleAttributes_.end()) return std::nullopt;
  return it->second;
}

// The first request for a class adds its entry; later ones find it by type, and the test they pass
// is not used.
UIBarButtonItemContainedAppearance& UIBarButtonItem::containedAppearance(
    std::type_index type, std::function<bool(const UIViewController&)> isContainer) {
  auto& all = containedAppearances();
  for (auto& entry : all)
    if (entry.type == type) return entry.appearance;
  all.push_back({type, std::move(isContainer), {}});
  return all.back().appearance;
}

// Walks from the container up through its parents and fills just the attributes still missing. If
// the container's class sets a font and its parent's class a font and a colour, the result has the
// container's font and the parent's colour.
UITextAttributes UIBarButtonItem::appearanceTitleTextAttributes(const UIViewController& container, uint64_t state) {
  UITextAttributes merged;
  std::shared_ptr<UIViewController> parent;  // keeps the controller below alive
  for (const UIViewController* vc = &container; vc; parent = vc->parentViewController(), vc = parent.get()) {
    // Several entries can match one controller, as a subclass also passes its base class's test.
    // The one named first then wins, even if it is the base class.
    for (const auto& entry : containedAppearances()) {
      if (!entry.isContainer(*vc)) continue;
      const auto attributes = entry.appearance.titleTextAttributesForState(state);
      if (!attributes) continue;
      if (!merged.foregroundColor) merged.foregroundColor = attributes->foregroundColor;
      if (!merged.font) merged.font = attributes->font;
    }
  }
  return merged;
}

void UIBarButtonItem::TEST_resetAppearance() { containedAppearances().clear(); }
