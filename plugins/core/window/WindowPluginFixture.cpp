/*
 * Registers the window feature, starts an engine and opens windows through page p1's plugin
 * object. startWindows must run before open, which calls through the pointer set there.
 */
#include "plugins/core/window/WindowPluginFixture.h"

#include <gtest/gtest.h>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/window/ZPUI.h"

using json = nlohmann::json;

void WindowPluginFixture::startWindows(const std::string& bundlePath) {
  registerZPUI(ClassTable::shared());
  startEngine(bundlePath);
  ui = plugin("p1");
  ASSERT_TRUE(ui);
}

std::shared_ptr<QLRCoreAppFrame> WindowPluginFixture::open(const std::string& id, const json& styles) {
  ui->JSWindow_NWindow(json::array({id, json::array({"", styles})}));
  return app()->frameWithId(id);
}

std::shared_ptr<ZPUI> WindowPluginFixture::plugin(const std::string& page) {
  // Gives null when the page's "UI" plugin is not a ZPUI.
  return std::dynamic_pointer_cast<ZPUI>(app()->pluginFor(app()->openFrame(page), "UI"));
}
