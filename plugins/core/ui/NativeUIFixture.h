#pragma once
// Tests of the native UI feature: an engine on a tiny bundle ("NativeUI" is ZPNativeUI), a
// fresh phone with a key window and a root controller to present over, and page calls
// whose answers are read back. The test's thread is the main thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"

class UIViewController;
class UIWindow;
class ZPNativeUI;

class NativeUIFixture : public PluginEngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A page call of `action` with `args`, run until idle.
  void call(const std::string& action, const nlohmann::json& args);
  // The messages answered to `callbackId`, in order.
  std::vector<nlohmann::json> answersTo(const std::string& callbackId) const;
  // Taps the frontmost view showing `title`; time passes for the dismissal.
  bool tap(const std::string& title);
  std::shared_ptr<UIViewController> presented() const;
  std::shared_ptr<ZPNativeUI> plugin() const;
  // The same call from another page, and that page's plugin object.
  void callFrom(const std::string& page, const std::string& action, const nlohmann::json& args);
  std::shared_ptr<ZPNativeUI> pluginOf(const std::string& page) const;
  // Writes a w x h PNG of one colour (RGBA) into the bundle's www folder; answers its path.
  std::string writePNG(const std::string& name, int width, int height, std::array<uint8_t, 4> rgba);
  // Whether the last answer to `callbackId` kept its callback.
  bool keptLast(const std::string& callbackId) const;

  TempDir bundle;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> root;
};
