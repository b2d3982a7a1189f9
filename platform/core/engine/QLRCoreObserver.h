#pragma once
// Who watches what the core does to pages: the host prints it, tests record it. Every
// operation is optional (an empty body). Called on the main thread.
#include <any>
#include <cstdint>
#include <string>

class QLRCoreAppFrame;

class QLRCoreObserver {
 public:
  virtual ~QLRCoreObserver() = default;
  virtual void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string& /*callbackId*/,
                                       const std::string& /*resultJSON*/) {}
  virtual void frameDidEvaluateScript(const QLRCoreAppFrame&, const std::string& /*script*/) {}
  virtual void frameDidLogToConsole(const QLRCoreAppFrame&, const std::string& /*level*/, const std::string& /*text*/) {}
  virtual void coreDidShowToast(const std::string& /*text*/, int64_t /*verticalAlignment*/) {}
  // instanceCall: the event came to the running engine rather than to the class.
  virtual void coreDidReceiveSysEvent(int64_t /*event*/, const std::any& /*object*/, bool /*instanceCall*/) {}
  // A report of a test harness's stand-in (one JSON object's text), printed as its own line.
  virtual void harnessDidReport(const std::string& /*lineJSON*/) {}
};
