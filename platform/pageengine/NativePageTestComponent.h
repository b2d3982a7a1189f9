#pragma once
// Tests of the native page engine: a component ("vexo-test") that logs its hooks and exports
// methods, and a module ("vexo-test") with a synchronous and a keep-alive method. The log is
// the process's; tests clear it. Main thread only.
#include <string>
#include <vector>

#include "platform/pageengine/WXComponent.h"
#include "platform/pageengine/WXMethodCall.h"
#include "platform/pageengine/WXModuleProtocol.h"

class NativePageTestComponent : public WXComponent {
 public:
  static std::vector<std::string>& log();
  // Registers both classes and their names with the engine.
  static void registerForTests();

  void initWithRef(const std::string& ref, const std::string& type, const nlohmann::json& styles,
                   const nlohmann::json& attributes, const std::vector<std::string>& events,
                   std::weak_ptr<WXSDKInstance> weexInstance) override;
  std::shared_ptr<UIView> loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void layoutDidFinish() override;
  void removeFromSuperview() override;
  void updateAttributes(const nlohmann::json& attributes) override;
  void updateStyles(const nlohmann::json& styles) override;
  void insertSubview(const std::shared_ptr<WXComponent>& subcomponent, int64_t atIndex) override;
  void addEvent(const std::string& event) override;
  void removeEvent(const std::string& event) override;

  // "ping:" fires "ping" with its argument; "echo::" calls back once with its argument and
  // the callback's presence; "frame" answers the view's frame.
  void ping(const WXMethodCall& call);
  void echo(const WXMethodCall& call);
  nlohmann::json frame(const WXMethodCall& call);

 private:
  void note(const std::string& what);
};

class NativePageTestModule : public NSObject, public WXModuleProtocol {
 public:
  void setWeexInstance(std::weak_ptr<WXSDKInstance> instance) override { instance_ = std::move(instance); }
  // "add::" answers the sum at once; "ticks::" calls back with keep-alive N times, then once
  // more spent, then once more (which must reach nobody).
  nlohmann::json add(const WXMethodCall& call);
  void ticks(const WXMethodCall& call);
  // "hasInstance" answers whether the module's instance is alive.
  nlohmann::json hasInstance(const WXMethodCall& call);
  // "fail" throws, as a module's fault would.
  void fail(const WXMethodCall& call);

 private:
  std::weak_ptr<WXSDKInstance> instance_;
};
