// The window's placed native views and child windows.
#include <algorithm>

#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/nview/QLRNView.h"
#include "platform/ui/UIView.h"

void QLRCoreAppFrame::appendNView(const std::shared_ptr<UIView>& nview, const std::string& forKey) {
  if (!nview || nview == view()) return;
  // Whatever holds this key leaves first; then an entry the same view has under another key goes,
  // so a view is listed once, under its latest key.
  removedNViewById(forKey);
  std::erase_if(nviews_, [&](const PlacedNView& placed) { return placed.view == nview; });
  nview->removeFromSuperview();
  view()->addSubview(nview);
  nviews_.push_back({forKey, nview, {}});
  // Only a QLRNView is laid out by its options; another view keeps the frame it came with.
  if (auto native = std::dynamic_pointer_cast<QLRNView>(nview)) {
    native->setParent(frameID());
    native->layoutInBounds(view()->bounds());
  }
}

void QLRCoreAppFrame::appendNView(const std::shared_ptr<QLRCoreAppFrame>& child, const std::string& forKey) {
  // Not itself, nor a window it sits in: that view cannot go in, and each would name the other parent.
  if (!child || child.get() == this || view()->isDescendantOfView(child->view().get())) return;
  removedNViewById(forKey);
  std::erase_if(nviews_, [&](const PlacedNView& placed) { return placed.window.lock() == child; });
  setNViewSuperView(child, true);
  // Must follow removedNViewById: if this child already stood under the key, that call cleared its
  // parent.
  child->setParent(frameID());
  child->NWindowShowSetOptionAnimationDestLayoutRect(view()->bounds());
  nviews_.push_back({forKey, child->view(), child});
}

bool QLRCoreAppFrame::removedNViewById(const std::string& viewId) {
  auto placed = std::find_if(nviews_.begin(), nviews_.end(), [&](const PlacedNView& p) { return p.key == viewId; });
  if (placed == nviews_.end()) return false;
  // A child window also has to leave children_, which removedNView does. If the window is already
  // gone, its entry is handled like a plain view.
  if (auto child = placed->window.lock()) {
    removedNView(child);
  } else {
    // Copied out because erasing the entry ends its hold on the view, which is still used below.
    auto nview = placed->view;
    nviews_.erase(placed);
    if (nview->superview() == view()) nview->removeFromSuperview();
    if (auto native = std::dynamic_pointer_cast<QLRNView>(nview)) native->setParent(std::nullopt);
  }
  return true;
}

void QLRCoreAppFrame::removedNView(const std::shared_ptr<QLRCoreAppFrame>& child) {
  if (!child) return;
  std::erase_if(nviews_, [&](const PlacedNView& placed) { return placed.window.lock() == child; });
  // Drops entries of windows that no longer exist along with the child.
  std::erase_if(children_, [&](const std::weak_ptr<QLRCoreAppFrame>& known) {
    auto held = known.lock();
    return !held || held == child;
  });
  // Parent and superview are cleared only while they still point here; the child may have been
  // placed in another window since.
  if (child->parent() == frameID()) child->setParent(std::nullopt);
  if (child->view()->superview() == view()) child->view()->removeFromSuperview();
}

void QLRCoreAppFrame::removedNView(const std::shared_ptr<UIView>& nview) {
  if (!nview) return;
  for (const auto& placed : nviews_)
    if (placed.view == nview) {
      const std::string key = placed.key;  // the entry goes
      // The removal changes nviews_ under the loop, so the method must return right after it.
      removedNViewById(key);
      return;
    }
}

std::vector<std::shared_ptr<UIView>> QLRCoreAppFrame::allSubNViews() const {
  std::vector<std::shared_ptr<UIView>> views;
  for (const auto& placed : nviews_) views.push_back(placed.view);
  return views;
}

void QLRCoreAppFrame::updateSubNViews(const nlohmann::json& descriptions) {
  if (!descriptions.is_array()) return;
  for (const auto& description : descriptions) {
    if (!description.is_object() || !description.contains("id") || !description["id"].is_string()) continue;
    const std::string id = description["id"].get<std::string>();
    for (const auto& placed : nviews_) {
      auto native = std::dynamic_pointer_cast<QLRNView>(placed.view);
      // There is no stop at the first match: each native view whose key or name equals the id gets
      // the options.
      if (!native || (placed.key != id && native->viewName() != id)) continue;
      nlohmann::json options = native->options().is_object() ? native->options() : nlohmann::json::object();
      // Members in the description replace those of the same name and the rest stay:
      // {"top":0,"left":5} updated with {"id":"a","top":20} becomes {"id":"a","left":5,"top":20}.
      options.update(description);
      native->setOptions(std::move(options));
    }
  }
  layoutApplyOptions();
}

void QLRCoreAppFrame::layoutApplyOptions() {
  layoutChildren();
  for (const auto& placed : nviews_)
    if (auto native = std::dynamic_pointer_cast<QLRNView>(placed.view)) native->layoutInBounds(view()->bounds());
}

bool QLRCoreAppFrame::loadIfPending() {
  if (!pendingLoadURL_) return false;
  // Copied because loadPage takes the URL by reference and clears pendingLoadURL_ itself. Clearing
  // it here too means an intercepted load is not tried again; the result is true even then.
  const std::string url = *pendingLoadURL_;
  pendingLoadURL_.reset();
  loadPage(url, std::nullopt, std::nullopt);
  return true;
}

void QLRCoreAppFrame::loadPendingOnMain() {
  // The kept URL is looked up when the turn comes, so a load started before then leaves nothing to
  // do.
  onMain([](QLRCoreAppFrame& frame) { frame.loadIfPending(); });
}
