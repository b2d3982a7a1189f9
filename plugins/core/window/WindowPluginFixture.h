#pragma once
// Window feature tests: an engine running with page "p1" and its window plugin object, and
// windows opened by that page. The test's thread is the main thread.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"

class QLRCoreAppFrame;
class ZPUI;

class WindowPluginFixture : public PluginEngineFixture {
 protected:
  // Registers the window feature, starts the engine on the bundle and opens page "p1".
  void startWindows(const std::string& bundlePath = sampleBundlePath());
  // The window page `id` that "p1" opens with NWindow; null when none was made.
  std::shared_ptr<QLRCoreAppFrame> open(const std::string& id, const nlohmann::json& styles = nlohmann::json::object());
  // The window plugin object of a page (opened when it is not).
  std::shared_ptr<ZPUI> plugin(const std::string& page);

  std::shared_ptr<ZPUI> ui;  // page "p1"'s
};
