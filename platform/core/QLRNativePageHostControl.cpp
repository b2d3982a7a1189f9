/*
 * Serves two kinds of host line: one swaps the device profile, the other opens a native page in
 * the first running app. serve returns an error text, or nullopt on success, and expects a line
 * that handles has accepted, since it reads "nativePage" without checking that the key exists.
 */
#include "platform/core/QLRNativePageHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/core/QLRCore.h"
#include "platform/core/QLRCoreApp.h"
#include "platform/core/QLRCoreAppFrame.h"
#include "platform/device/Device.h"

bool QLRNativePageHostControl::handles(const nlohmann::json& line) {
  return line.contains("nativePage") || line.contains("phone");
}

std::optional<std::string> QLRNativePageHostControl::serve(const nlohmann::json& line) {
  // "phone" wins: a line with both keys changes the device and opens no page.
  if (line.contains("phone")) {
    const auto& model = line["phone"];
    DeviceProfile profile;
    if (model == "phone") profile = DeviceProfile::phone();
    else if (model == "phoneWithoutNotch") profile = DeviceProfile::phoneWithoutNotch();
    else if (model == "tablet") profile = DeviceProfile::tablet();
    else return "\"phone\" is one of \"phone\", \"phoneWithoutNotch\", \"tablet\"";
    // The profile is still a local copy, so a bad "systemVersion" leaves the current device
    // untouched.
    if (line.contains("systemVersion")) {
      if (!line["systemVersion"].is_string()) return "\"systemVersion\" takes a text such as \"10.3\"";
      profile.systemVersion = line["systemVersion"].get<std::string>();
    }
    Device::current().setProfile(profile);
    return std::nullopt;
  }
  const auto& id = line["nativePage"];
  // The type is tested first because get<std::string>() throws on a value that is not a string.
  if (!id.is_string() || id.get<std::string>().empty()) return "\"nativePage\" takes a page id";
  if (line.contains("name") && !line["name"].is_string()) return "\"name\" takes a window name";
  auto core = QLRCore::Instance();
  auto app = core ? core->appManager().getFirstApp() : nullptr;
  if (!app) return "no app is running";
  auto frame = app->openFrame(id.get<std::string>());
  // The name is set before loading, so the window already carries it when the page loads.
  if (line.contains("name")) frame->setViewName(line["name"].get<std::string>());
  frame->loadNativePage();
  return std::nullopt;
}
