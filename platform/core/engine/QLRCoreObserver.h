#pragma once
// Who watches what the core does to pages: the host prints it, tests record it. Every
// operation is optional (an empty body). Called on the main thread.
#include <any>
#include <cstdint>
#include <string>

#include "platform/core/base/CallbackText.h"

class QLRCoreAppFrame;

class QLRCoreObserver {
 public:
  virtual ~QLRCoreObserver() = default;
  virtual void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string& /*callbackId*/,
                                       const std::string& /*resultJSON*/) {}
  // The answer as the feature made it, in pieces; by default joined for the call above. An
  // observer that writes the text out can write the pieces and spare the copy.
  virtual void frameDidReceiveCallbackText(const QLRCoreAppFrame& frame, const std::string& callbackId,
                                           const CallbackText& resultJSON) {
    frameDidReceiveCallback(frame, callbackId, resultJSON.isWhole() ? resultJSON.head : resultJSON.joined());
  }
  virtual void frameDidEvaluateScript(const QLRCoreAppFrame&, const std::string& /*script*/) {}
  virtual void frameDidLogToConsole(const QLRCoreAppFrame&, const std::string& /*level*/, const std::string& /*text*/) {}
  virtual void coreDidShowToast(const std::string& /*text*/, int64_t /*verticalAlignment*/) {}
  // instanceCall: the event came to the running engine rather than to the class.
  virtual void coreDidReceiveSysEvent(int64_t /*event*/, const std::any& /*object*/, bool /*instanceCall*/) {}
  // A report of a test harness's stand-in (one JSON object's text), printed as its own line.
  virtual void harnessDidReport(const std::string& /*lineJSON*/) {}
};
