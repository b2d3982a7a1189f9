/*
 * Keeps an ordered list of member frames and the index of the selected one. appendToFrame records
 * the parent and makes the living members its children; from then on a change of selection also
 * goes through showSelected, which hides the others and starts the load that the chosen member put
 * off. Before that, a change is only stored and posted.
 */
#include "platform/core/engine/H5CoreWebviewGroup.h"

#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIView.h"

H5CoreWebviewGroup::H5CoreWebviewGroup(std::string groupID, nlohmann::json options,
                                       const std::vector<std::shared_ptr<QLRCoreAppFrame>>& subWebviews)
    : groupID_(std::move(groupID)), options_(options.is_object() ? std::move(options) : nlohmann::json::object()) {
  // Null entries are dropped before the index is checked, so {a, null, b} with "selected" 1
  // selects b.
  for (const auto& member : subWebviews)
    if (member) members_.push_back(member);
  const int64_t selected = ZPPluginParamHelper::getIntValueInDict(options_, "selected", 0);
  selectIndex_ = selected >= 0 && selected < static_cast<int64_t>(members_.size()) ? selected : 0;
}

std::vector<std::shared_ptr<QLRCoreAppFrame>> H5CoreWebviewGroup::subWebviews() const {
  std::vector<std::shared_ptr<QLRCoreAppFrame>> alive;
  for (const auto& weak : members_)
    if (auto member = weak.lock()) alive.push_back(member);
  return alive;
}

void H5CoreWebviewGroup::setSelectIndex(int64_t index) {
  VEXO_DCHECK_MAIN_THREAD();
  if (index < 0 || index >= static_cast<int64_t>(members_.size()) || index == selectIndex_) return;
  selectIndex_ = index;
  showSelected();
  // Posted after the views have changed, so observers find the new member already shown.
  NSNotificationCenter::defaultCenter().postNotificationName(
      H5CoreWebviewGroupSelectchanged, nullptr, nlohmann::json{{"id", groupID_}, {"page", index}});
}

void H5CoreWebviewGroup::appendToFrame(const std::shared_ptr<QLRCoreAppFrame>& parent) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!parent) return;
  parentID_ = parent->frameID();
  for (const auto& member : subWebviews()) parent->appendNView(member, member->frameID());
  showSelected();
}

void H5CoreWebviewGroup::showSelected() {
  if (!parentID_) return;
  // Walks members_ and not subWebviews(): a member that is gone keeps its slot here, so the later
  // ones keep their indexes.
  for (size_t i = 0; i < members_.size(); ++i) {
    auto member = members_[i].lock();
    if (!member) continue;
    const bool selected = static_cast<int64_t>(i) == selectIndex_;
    member->view()->setHidden(!selected);
    if (selected) member->loadIfPending();
  }
}
