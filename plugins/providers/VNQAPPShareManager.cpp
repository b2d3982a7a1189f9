/*
 * Makes the share providers named in a bundled property list and sends through the one a command
 * asks for. extendMap gives pairs of provider type and class name; getServices creates, prepares
 * and initialises each class once and keeps the usable ones in providers_. A missing or malformed
 * list counts as an empty map, so the panel then simply has no providers.
 */
#include "plugins/providers/VNQAPPShareManager.h"

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/providers/ZPShare.h"

nlohmann::ordered_json VNQAPPShareManager::extendMap() const {
  auto folder = NSBundle::mainBundle().pathForResource("QueloraApi", "bundle");
  auto bytes = folder ? readFileBytes(*folder + "/feature.plist") : std::nullopt;
  if (!bytes) return nlohmann::ordered_json::object();
  auto plist = propertyListFromData(*bytes);
  if (!plist) return nlohmann::ordered_json::object();
  const nlohmann::json& root = plist.value();
  if (!root.is_object() || !root.contains("Share") || !root["Share"].is_object()) return nlohmann::ordered_json::object();
  const auto& extend = root["Share"].value("extend", nlohmann::json::object());
  return extend.is_object() ? nlohmann::ordered_json(extend) : nlohmann::ordered_json::object();
}

void VNQAPPShareManager::prepare(ZPShare& provider) {
  ZPShareManager::prepare(provider);
  provider.setCommonPath(JLPathUtil::runtimeDataPath());
}

const std::vector<std::shared_ptr<ZPShare>>& VNQAPPShareManager::getServices() {
  if (made_) return providers_;
  // Set before the work, so an empty or unreadable map is not read again on later calls.
  made_ = true;
  const auto extends = extendMap();
  for (const auto& [type, className] : extends.items()) {
    if (!className.is_string()) continue;
    // A class that is not a ZPShare comes out of the cast as null and is skipped.
    auto provider = std::dynamic_pointer_cast<ZPShare>(ClassTable::shared().create(className.get<std::string>()));
    if (!provider) continue;
    // Runs before doInit, so the provider already has its common path when it initialises.
    prepare(*provider);
    provider->doInit();
    provider->setName(name());
    provider->setContent(provider->note());
    if (provider->nativeClient() || provider->type() == "sinaweibo") providers_.push_back(std::move(provider));
  }
  return providers_;
}

void VNQAPPShareManager::send(const ZPMethod& command) {
  auto provider = getShareObjectByType(command.getArgumentAtIndex(1));
  if (!provider) return;
  // The context is handed over at each send, before the provider runs the command.
  provider->setJSFrameContext(JSFrameContext());
  provider->send(command);
}
