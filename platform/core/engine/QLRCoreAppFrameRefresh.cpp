// The window's pull-to-refresh header and its bounce.
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {
using P = ZPPluginParamHelper;
// The header's height when the options name none, in points.
constexpr double kDefaultRefreshHeight = 50;
}  // namespace

void QLRCoreAppFrame::setPullToRefresh(const nlohmann::json& options) {
  refreshOptions_ = options.is_object() ? options : nlohmann::json::object();
  if (!P::getBoolValueInDict(refreshOptions_, "support", false)) refreshing_ = false;
}

void QLRCoreAppFrame::beginPullToRefresh(const nlohmann::json&) {
  if (refreshing_ || !P::getBoolValueInDict(refreshOptions_, "support", false)) return;
  refreshing_ = true;
  NSNotificationCenter::defaultCenter().postNotificationName(QLRCoreAppFrameRefreshTableHeaderEndNotificationKey,
                                                             selfAs<QLRCoreAppFrame>());
}

void QLRCoreAppFrame::releaseRefreshHeader(double distance) {
  const double height = P::getFloatValueInDict(refreshOptions_, "height", kDefaultRefreshHeight);
  // "range" is how far the page must be pulled; the header's height when not given.
  const double range = P::getFloatValueInDict(refreshOptions_, "range", height);
  if (distance >= range) beginPullToRefresh(nullptr);
}

void QLRCoreAppFrame::endPullToRefresh(const nlohmann::json&) { refreshing_ = false; }

void QLRCoreAppFrame::setBounce(const nlohmann::json& options) {
  bounceOptions_ = options.is_object() ? options : nlohmann::json::object();
}

void QLRCoreAppFrame::resetBounce() { ++bounceResets_; }
