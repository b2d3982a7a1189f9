/*
 * Carries answers and scripts from the calling thread to the page's script engine. Both kinds of
 * work go through onMain, and on the main queue the observer hears of them before the engine runs
 * anything.
 */
#include "platform/core/QLRCoreAppFrame.h"

#include "platform/core/QLRCore.h"
#include "platform/core/JSONText.h"
#include "platform/core/QLRCoreObserver.h"
#include "platform/core/QLRWebEngine.h"
#include "platform/foundation/DispatchQueue.h"

QLRCoreAppFrame::QLRCoreAppFrame(std::string frameID, std::weak_ptr<QLRCoreApp> app)
    : frameID_(std::move(frameID)), app_(std::move(app)) {}

std::string QLRCoreAppFrame::baseURL() const {
  // The copy is made under the lock, so the caller never reads a string that setBaseURL is
  // replacing.
  std::lock_guard lock(mutex_);
  return baseURL_;
}

void QLRCoreAppFrame::setBaseURL(std::string url) {
  std::lock_guard lock(mutex_);
  baseURL_ = std::move(url);
}

void QLRCoreAppFrame::onMain(std::function<void(QLRCoreAppFrame&)> work) {
  // Queued work does not keep the frame alive, and closed_ is tested when the work runs, so a
  // frame closed in the meantime gets nothing.
  DispatchQueue::main()->async([weak = weakAs<QLRCoreAppFrame>(), work = std::move(work)] {
    auto self = weak.lock();
    if (self && !self->closed_) work(*self);
  });
}

QLRWebEngine& QLRCoreAppFrame::webEngine() {
  if (!webEngine_) webEngine_ = std::make_shared<QLRWebEngine>(weakAs<QLRCoreAppFrame>());
  return *webEngine_;
}

// resultJSON is pasted into the script unquoted, so it must already be a complete JSON value. A
// page without an engine is not given one just for an answer.
void QLRCoreAppFrame::deliverCallback(const std::string& callbackId, const std::string& resultJSON) {
  onMain([callbackId, resultJSON](QLRCoreAppFrame& frame) {
    if (auto core = QLRCore::Instance())
      if (auto observer = core->observer()) observer->frameDidReceiveCallback(frame, callbackId, resultJSON);
    // A page that runs script gets the answer through its bridge.
    if (frame.hasWebEngine())
      frame.webEngine().evaluate("__vexoBridge.callback(" + vn_JSONText(callbackId) + ", " + resultJSON + ");");
  });
}

void QLRCoreAppFrame::evaluateJavaScript(const std::string& script) {
  onMain([script](QLRCoreAppFrame& frame) {
    if (auto core = QLRCore::Instance())
      if (auto observer = core->observer()) observer->frameDidEvaluateScript(frame, script);
    // Unlike deliverCallback, this makes the engine if the page has none yet.
    frame.webEngine().evaluate(script);
  });
}
