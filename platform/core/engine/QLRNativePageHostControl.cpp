/*
 * Serves host lines that either change the simulated device or turn a page into a native one.
 * serve checks a line's values before acting on them and returns an error text for a bad one, or
 * an empty answer on success. A "phone" key is looked at first, so a line with both keys only
 * changes the device.
 */
#include "platform/core/engine/QLRNativePageHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/device/Device.h"
#include "platform/foundation/MainThreadCheck.h"

HostLineAnswer QLRNativePageHostControl::serve(const nlohmann::json& line) {
  VEXO_DCHECK_MAIN_THREAD();
  if (line.contains("phone")) {
    const auto& model = line["phone"];
    DeviceProfile profile;
    if (model == "phone") profile = DeviceProfile::phone();
    else if (model == "phoneWithoutNotch") profile = DeviceProfile::phoneWithoutNotch();
    else if (model == "tablet") profile = DeviceProfile::tablet();
    else return {"\"phone\" is one of \"phone\", \"phoneWithoutNotch\", \"tablet\"", std::nullopt};
    // The profile is a local copy until setProfile, so a bad version leaves the device as it was.
    // Without this key the model's own version applies, not one from an earlier line.
    if (line.contains("systemVersion")) {
      if (!line["systemVersion"].is_string()) return {"\"systemVersion\" takes a text such as \"10.3\"", std::nullopt};
      profile.systemVersion = line["systemVersion"].get<std::string>();
    }
    Device::current().setProfile(profile);
    return {};
  }
  // The line is const, so operator[] needs the key to exist: callers must pass only lines with
  // "phone" or "nativePage".
  const auto& id = line["nativePage"];
  if (!id.is_string() || id.get<std::string>().empty()) return {"\"nativePage\" takes a page id", std::nullopt};
  if (line.contains("name") && !line["name"].is_string()) return {"\"name\" takes a window name", std::nullopt};
  auto core = QLRCore::Instance();
  auto app = core ? core->appManager().getFirstApp() : nullptr;
  if (!app) return {"no app is running", std::nullopt};
  auto frame = app->openFrame(id.get<std::string>());
  if (line.contains("name")) frame->setViewName(line["name"].get<std::string>());
  frame->loadNativePage();
  return {};
}
