/*
 * Routes a page's login calls to providers made from the app's settings. The list is built by the
 * first getServices; until then a lookup finds nothing, so actions with a callback id answer
 * kProviderNotFound, closeAuthView does nothing and getCheckBoxState gives undefined. The actions
 * look up the provider by id, which also points it at the current page frame, and then forward the
 * call. login and authorize tell the engine about the outside exchange before they forward.
 */
#include "plugins/providers/ZPOauthManager.h"

#include <cstdlib>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIDevice.h"
#include "plugins/providers/ZPManagerCalls.h"
#include "plugins/providers/ZPOauth.h"
#include "plugins/providers/ZPProviderList.h"

namespace {
constexpr const char* kFeature = "OAuth";
}  // namespace

// Tells a page that gave no dictionary from one that gave an empty one: {} arrives as an empty
// object, while null, a text or a number becomes none.
std::optional<nlohmann::json> ZPOauthManager::options(const ZPMethod& command, size_t slot) {
  const auto& value = command.getArgumentAtIndex(slot);
  if (!value.is_object()) return std::nullopt;
  return value;
}

void ZPOauthManager::makeProviders() {
  // The list must exist even when the method returns early, because getServices dereferences it
  // right afterwards. An empty list also counts as built and is not tried again.
  providers_.emplace();
  providers_->reserve(3);
  auto app = appContext();
  if (!app) return;
  // Reads the leading number of the version: "13.4.1" gives 13.4 and passes the test below, "12.5"
  // gives 12.5 and leaves that provider out.
  const double systemVersion = std::strtod(UIDevice::currentDevice().systemVersion().c_str(), nullptr);
  const auto extends = app->getPuginExtend(kFeature);
  for (const auto& [key, value] : extends.items()) {
    if (!value.is_string()) continue;
    const std::string className = value.get<std::string>();
    if (className == "ZPAppleOauth" && systemVersion < 13) continue;
    // The settings name classes, so the type is checked at run time, in two steps: initWithWebView
    // needs a ZPPlugin, and only a ZPOauth may join the list. Entries that fail either check are
    // skipped without an error.
    auto plugin = std::dynamic_pointer_cast<ZPPlugin>(ClassTable::shared().create(className));
    if (!plugin) continue;
    plugin->initWithWebView(JSFrameContext(), app);
    auto provider = std::dynamic_pointer_cast<ZPOauth>(plugin);
    if (!provider) continue;
    provider->setJSFrameContext(JSFrameContext());
    provider->setAppContext(app);
    // Comes after the frame and app context are set, since from here on notifications can reach
    // the provider.
    provider->initalize();
    providers_->push_back(std::move(provider));
  }
}

std::shared_ptr<ZPOauth> ZPOauthManager::getOauthObjectById(const nlohmann::json& identify) {
  if (!providers_) return nullptr;
  // Letter case does not matter and the first match wins. An id that is not a string, such as 42
  // or null, finds no provider.
  auto provider = firstWithIdIgnoringCase(*providers_, identify, [](const ZPOauth& p) { return p.identify(); });
  // Providers outlive a single call, so the frame is renewed at each lookup to let the answer
  // reach the page that is calling now.
  if (provider) provider->setJSFrameContext(JSFrameContext());
  return provider;
}

void ZPOauthManager::getServices(const ZPMethod& command) {
  // Providers are made once per manager; later calls only renew their frames and describe them
  // again.
  if (!providers_) makeProviders();
  nlohmann::json services = nlohmann::json::array();
  for (const auto& provider : *providers_) {
    provider->setJSFrameContext(JSFrameContext());
    services.push_back(provider->JSDict());
  }
  toSucessCallback(command.callbackId(), services);
}

void ZPOauthManager::login(const ZPMethod& command) {
  const std::string callbackId = callbackAt(command, 1);
  auto provider = getOauthObjectById(command.getArgumentAtIndex(0));
  if (!provider) return toErrorCallback(callbackId, kProviderNotFound);
  // Said only once a provider is found, so an unknown id does not leave the engine expecting an
  // exchange.
  outsideAppExchangeStarts();
  provider->login(callbackId, options(command, 2));
}

void ZPOauthManager::preLogin(const ZPMethod& command) {
  const std::string callbackId = callbackAt(command, 1);
  auto provider = getOauthObjectById(command.getArgumentAtIndex(0));
  // A provider that returns false gets the same answer as an unknown id, so it must not have
  // answered the callback itself. One that reports its own error has to return true.
  if (!provider || !provider->preLogin(callbackId)) toErrorCallback(callbackId, kProviderNotFound);
}

void ZPOauthManager::closeAuthView(const ZPMethod& command) {
  if (auto provider = getOauthObjectById(command.getArgumentAtIndex(0))) provider->closeAuthView();
}

ZPSyncResult ZPOauthManager::getCheckBoxState(const ZPMethod& command) {
  auto provider = getOauthObjectById(command.getArgumentAtIndex(0));
  // An unknown provider and one without a check box both end as undefined, which keeps them
  // distinct from an unticked box.
  auto state = provider ? provider->getCheckBoxState() : std::nullopt;
  return state ? resultWithBool(*state) : resultWithUndefined();
}

void ZPOauthManager::authorize(const ZPMethod& command) {
  const std::string callbackId = callbackAt(command, 1);
  auto provider = getOauthObjectById(command.getArgumentAtIndex(0));
  if (!provider) return toErrorCallback(callbackId, kProviderNotFound);
  outsideAppExchangeStarts();
  // The same contract as preLogin: false means the callback is still unanswered.
  if (!provider->authorize(callbackId, options(command, 2))) toErrorCallback(callbackId, kProviderNotFound);
}

void ZPOauthManager::logout(const ZPMethod& command) {
  const std::string callbackId = callbackAt(command, 1);
  auto provider = getOauthObjectById(command.getArgumentAtIndex(0));
  // Answered as the other actions answer an id no provider has (a missing one included).
  if (!provider) return toErrorCallback(callbackId, kProviderNotFound);
  provider->logout(callbackId);
}

void ZPOauthManager::getUserInfo(const ZPMethod& command) {
  const std::string callbackId = callbackAt(command, 1);
  auto provider = getOauthObjectById(command.getArgumentAtIndex(0));
  if (!provider) return toErrorCallback(callbackId, kProviderNotFound);
  provider->getUserInfo(callbackId);
}

void ZPOauthManager::addPhoneNumber(const ZPMethod& command) {
  const std::string callbackId = callbackAt(command, 1);
  auto provider = getOauthObjectById(command.getArgumentAtIndex(0));
  if (!provider) return toErrorCallback(callbackId, kProviderNotFound);
  provider->addPhoneNumber(callbackId);
}

void ZPOauthManager::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  // The copied list shares its provider objects with the original, so the frame is released on the
  // real ones. If getServices never ran, the list is empty.
  letGoOfFrame(*this, providers_.value_or(std::vector<std::shared_ptr<ZPOauth>>{}), frame);
}

void registerZPOauthManager(ClassTable& table) {
  // Calls find these methods by the registered names, so a new action needs an entry here as well
  // as its method.
  table.add<ZPOauthManager>("ZPOauthManager", "ZPPlugin")
      .method("getServices:", &ZPOauthManager::getServices)
      .method("login:", &ZPOauthManager::login)
      .method("preLogin:", &ZPOauthManager::preLogin)
      .method("closeAuthView:", &ZPOauthManager::closeAuthView)
      .method("getCheckBoxState:", &ZPOauthManager::getCheckBoxState)
      .method("authorize:", &ZPOauthManager::authorize)
      .method("logout:", &ZPOauthManager::logout)
      .method("getUserInfo:", &ZPOauthManager::getUserInfo)
      .method("addPhoneNumber:", &ZPOauthManager::addPhoneNumber)
      .method("authorizeStatus", &ZPOauthManager::authorizeStatus);
}
