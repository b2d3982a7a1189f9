#pragma once
// A page of an app: the frame (web view) a plugin answers into. The core owns frames; a
// frame points to its app weakly. deliverCallback and evaluateJavaScript may be called from
// any thread: they hop to the main queue, so answers from one thread arrive in their order.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/NSObject.h"

class QLRCoreApp;
class QLRWebEngine;

class QLRCoreAppFrame : public NSObject {
 public:
  QLRCoreAppFrame(std::string frameID, std::weak_ptr<QLRCoreApp> app);

  const std::string& frameID() const { return frameID_; }
  std::shared_ptr<QLRCoreApp> app() const { return app_.lock(); }
  // The URL of the page's folder, against which relative page paths resolve.
  std::string baseURL() const;
  void setBaseURL(std::string url);

  // Whether the page's title bar reaches under the status bar (pads with a title bar).
  bool isTitleNViewAppendStatusbarHeight() const { return titleUnderStatusBar_; }
  void setIsTitleNViewAppendStatusbarHeight(bool value) { titleUnderStatusBar_ = value; }

  bool isClosed() const { return closed_; }
  void markClosed() { closed_ = true; }

  // Hands an answer (QLRPluginResult JSON text) to the page's callback, always on a later
  // main-queue turn, as a page receives it.
  void deliverCallback(const std::string& callbackId, const std::string& resultJSON);
  // Runs script in the page.
  void evaluateJavaScript(const std::string& script);

  // The page's script engine, made on first use; main thread only.
  QLRWebEngine& webEngine();
  bool hasWebEngine() const { return webEngine_ != nullptr; }

 private:
  void onMain(std::function<void(QLRCoreAppFrame&)> work);

  const std::string frameID_;
  const std::weak_ptr<QLRCoreApp> app_;
  std::atomic<bool> closed_{false};
  bool titleUnderStatusBar_ = false;  // main thread only
  mutable std::mutex mutex_;
  std::string baseURL_;  // guarded by mutex_
  std::shared_ptr<QLRWebEngine> webEngine_;  // main thread only
};
