#include "platform/core/engine/QLRCore.h"

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/pageengine/NativePageEngine.h"

std::optional<nlohmann::json> QLRCore::callNativeModuleSyncWithPayload(const nlohmann::json& payload,
                                                                     const std::string& inWeexInstance) {
  std::optional<nlohmann::json> answer;
  // The engine and its pages live on the main thread; the caller waits for the answer.
  syncRunInMainThread([&] { answer = NativePageEngine::shared().callNativeModuleSync(payload, inWeexInstance); });
  return answer;
}

std::shared_ptr<QLRCoreAppFrame> QLRCoreApp::mainFrame() const {
  for (const auto& frame : frames_)
    if (frame->kind() == 0) return frame;
  return nullptr;
}
