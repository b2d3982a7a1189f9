#pragma once
// What native-page components read of the page they are on: its id, the root view that its
// top components' views go into, and the pixel conversion. Page lengths are in units of a
// page `viewportWidth` wide (750 unless the page sets another), so `pixelScaleFactor` is the
// screen's width in points over that. Main thread only; the engine owns instances.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/NSObject.h"

class UIView;

class WXSDKInstance : public NSObject {
 public:
  explicit WXSDKInstance(std::string instanceId) : instanceId_(std::move(instanceId)) {}

  const std::string& instanceId() const { return instanceId_; }

  double viewportWidth() const { return viewportWidth_; }
  // Widths of 0 or less are ignored.
  void setViewportWidth(double width);
  double pixelScaleFactor() const;

  std::shared_ptr<UIView> rootView() const { return rootView_.lock(); }
  void setRootView(std::weak_ptr<UIView> view) { rootView_ = std::move(view); }

  // A component's event on its way to the page; the engine's instance delivers it.
  virtual void deliverEvent(const std::string& ref, const std::string& name, const nlohmann::json& params);

  static constexpr double kDefaultViewportWidth = 750;

 private:
  const std::string instanceId_;
  double viewportWidth_ = kDefaultViewportWidth;
  std::weak_ptr<UIView> rootView_;
};
