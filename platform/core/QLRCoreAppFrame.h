#pragma once
// A page of an app: the frame (web view) a plugin answers into. The core owns frames; a
// frame points to its app weakly. deliverCallback and evaluateJavaScript may be called from
// any thread: they hop to the main queue, so answers from one thread arrive in their order.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/NSObject.h"

class QLRCoreApp;

class QLRCoreAppFrame : public NSObject {
 public:
  QLRCoreAppFrame(std::string frameID, std::weak_ptr<QLRCoreApp> app);

  const std::string& frameID() const { return frameID_; }
  std::shared_ptr<QLRCoreApp> app() const { return app_.lock(); }
  // The URL of the page's folder, against which relative page paths resolve.
  std::string baseURL() const;
  void setBaseURL(std::string url);

  bool isClosed() const { return closed_; }
  void markClosed() { closed_ = true; }

  // Hands an answer (QLRPluginResult JSON text) to the page's callback.
  void deliverCallback(const std::string& callbackId, const std::string& resultJSON);
  // Runs script in the page.
  void evaluateJavaScript(const std::string& script);

 private:
  void onMain(std::function<void(QLRCoreAppFrame&)> work);

  const std::string frameID_;
  const std::weak_ptr<QLRCoreApp> app_;
  std::atomic<bool> closed_{false};
  mutable std::mutex mutex_;
  std::string baseURL_;  // guarded by mutex_
};
