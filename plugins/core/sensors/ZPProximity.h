#pragma once
// The proximity feature: whether something is close to the screen, as 0 (near) or -1 (far),
// once on request or to one kept page callback on every change; -3 where the phone has no
// sensor. Stops when its page closes. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
struct NSNotification;

class ZPProximity : public ZPPlugin {
 public:
  ~ZPProximity() override;

  bool started() const { return started_; }
  void setStarted(bool started) { started_ = started; }
  const std::optional<std::string>& callBackID() const { return callBackID_; }
  void setCallBackID(std::optional<std::string> id) { callBackID_ = std::move(id); }

  // ---- actions ----
  void getCurrentProximity(const ZPMethod& command);
  void start(const ZPMethod& command);
  void stop(const ZPMethod& command);

  void __start();
  void __stop();
  // The platform's state-change notification.
  void proximityChanged(const NSNotification& notification);

  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

 private:
  bool started_ = false;
  std::optional<std::string> callBackID_;
};

void registerZPProximity(ClassTable& table);
