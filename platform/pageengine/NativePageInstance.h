#pragma once
// One page of the native page engine. The web side reaches it by messages and synchronous
// module calls (whoever shows the page sets the handlers); the page's own script drives it
// through handleScriptRequest: components made by type, updated, listened to, nested and
// removed, component and module methods called with callbacks. Events and callbacks go back
// through the script sink on a later main-queue turn. Main thread only; the engine owns its
// instances, an instance its components and modules.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/pageengine/WXMethodCall.h"
#include "platform/pageengine/WXSDKInstance.h"

class WXComponent;

class NativePageInstance : public WXSDKInstance {
 public:
  // Posted (any sender) with an array of the components in a "cover-view" whose "slot" is
  // "callout", each time one is added to it.
  static constexpr const char* kCustomCalloutUpdateNotification = "VNMapCustomCalloutUpdate";
  using WXSDKInstance::WXSDKInstance;
  ~NativePageInstance() override;

  // A message posted by a page, with the id of the window it came from.
  using MessageHandler = std::function<void(const nlohmann::json& message, const std::string& originId)>;
  // A synchronous module call with its payload {"targetId", "data", "originId"}; empty for
  // no result.
  using ModuleCallHandler = std::function<std::optional<nlohmann::json>(const nlohmann::json& payload)>;
  void setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }
  void setModuleCallHandler(ModuleCallHandler handler) { onModuleCall_ = std::move(handler); }
  void receiveMessage(const nlohmann::json& message, const std::string& originId) const {
    if (onMessage_) onMessage_(message, originId);
  }
  std::optional<nlohmann::json> callModule(const nlohmann::json& payload) const {
    return onModuleCall_ ? onModuleCall_(payload) : std::nullopt;
  }

  // Runs the page-side function `name` of __vexoNativePage with the arguments (an array).
  using ScriptSink = std::function<void(const std::string& name, const nlohmann::json& arguments)>;
  void setScriptSink(ScriptSink sink) { scriptSink_ = std::move(sink); }

  // One request of the page's script (docs/host-protocol.md, "Native-page components"):
  // {"value": V} on success, {"error": TEXT} otherwise; what a component or module throws is
  // {"error": "unexpected error"}. Taken whole: its arguments move on to the method called.
  nlohmann::json handleScriptRequest(nlohmann::json request);

  std::shared_ptr<WXComponent> component(const std::string& ref) const;
  // Removes every component (their views leave the screen); modules stay until the instance goes.
  void removeAllComponents();

  void deliverEvent(const std::string& ref, const std::string& name, const nlohmann::json& params) override;

 private:
  nlohmann::json serveScriptRequest(nlohmann::json& request);
  nlohmann::json create(const nlohmann::json& request);
  nlohmann::json remove(const std::string& ref);
  nlohmann::json callMethod(nlohmann::json& request, bool onModule);
  std::shared_ptr<NSObject> moduleNamed(const std::string& name, std::string& className);
  // The page's arguments with its callback markers turned into callbacks.
  WXMethodCall methodCall(nlohmann::json&& arguments);
  WXModuleKeepAliveCallback makeCallback(const std::string& callbackId);
  void toPage(const std::string& name, nlohmann::json arguments);
  void forget(const std::shared_ptr<WXComponent>& component);
  // Posts kCustomCalloutUpdateNotification with the children of a callout "cover-view".
  void announceCallouts(const WXComponent& parent);

  MessageHandler onMessage_;
  ModuleCallHandler onModuleCall_;
  ScriptSink scriptSink_;
  struct Made {
    std::shared_ptr<WXComponent> component;
    std::string className;
  };
  std::map<std::string, Made> components_;  // by ref
  struct Module {
    std::shared_ptr<NSObject> object;
    std::string className;
  };
  std::map<std::string, Module> modules_;  // by registered name
};
