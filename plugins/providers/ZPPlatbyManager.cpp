/*
 * Turns a page's payment call into a call on one channel: slot 0 picks the channel, which then
 * gets the call and answers the page itself. The first getChannels builds the list, and later
 * calls reuse it. Request, order and listener calls refresh the channel's frame first, while
 * restore, finish, install and receipt calls use the frame it already has. When the page closes,
 * the manager and its channels let the frame go.
 */
#include "plugins/providers/ZPPlatbyManager.h"

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/providers/ZPManagerCalls.h"
#include "plugins/providers/ZPPlatby.h"
#include "plugins/providers/ZPProviderList.h"

void ZPPlatbyManager::makeChannels() {
  // Set before the early return below, so getChannels can read the list even without an app. An
  // empty list counts as built and is not tried again.
  channels_.emplace();
  channels_->reserve(3);
  auto app = appContext();
  if (!app) return;
  // Kept in a local because items() refers to the map while the loop runs.
  const auto extends = app->getPuginExtend(name());
  for (const auto& [key, value] : extends.items()) {
    if (!value.is_string()) continue;
    auto channel = std::dynamic_pointer_cast<ZPPlatby>(ClassTable::shared().create(value.get<std::string>()));
    // Null covers both a class that does not exist and one that is no channel.
    if (!channel) continue;
    channel->setJSFrameContext(JSFrameContext());
    channel->setAppContext(app);
    channel->setName(name());
    // A channel keeps its own help page when the feature has none to give.
    if (!errorURL().empty()) channel->setSdkErrorURL(errorURL());
    channel->setContent(channel->description());
    channels_->push_back(std::move(channel));
  }
}

std::shared_ptr<ZPPlatby> ZPPlatbyManager::getShareObjectByType(const nlohmann::json& type) const {
  // An unset list means getChannels has not run yet.
  if (!channels_) return nullptr;
  return firstWithIdIgnoringCase(*channels_, type, [](const ZPPlatby& c) { return c.type(); });
}

std::shared_ptr<ZPPlatby> ZPPlatbyManager::channelWithFrame(const ZPMethod& command) {
  auto channel = getShareObjectByType(command.getArgumentAtIndex(0));
  // Set on each lookup, so the channel answers to this page's present frame.
  if (channel) channel->setJSFrameContext(JSFrameContext());
  return channel;
}

void ZPPlatbyManager::getChannels(const ZPMethod& command) {
  if (!channels_) makeChannels();
  nlohmann::json channels = nlohmann::json::array();
  for (const auto& channel : *channels_) {
    channel->setJSFrameContext(JSFrameContext());
    channels.push_back(channel->JSDict());
  }
  // With no usable channel this is still a success, with an empty array.
  toSucessCallback(command.callbackId(), channels);
}

void ZPPlatbyManager::request(const ZPMethod& command) {
  auto channel = getShareObjectByType(command.getArgumentAtIndex(0));
  // Checked before the flag below is set, so an unknown id leaves the engine's state alone. The
  // callback is in slot 2 because slot 1 holds the order.
  if (!channel) return toErrorCallback(callbackAt(command, 2), kProviderNotFound);
  // The engine is told before the user leaves for the outside app.
  if (auto core = QLRCore::Instance()) core->setIsOauth_Pay_Share(true);
  channel->setJSFrameContext(JSFrameContext());
  channel->request(command);
}

void ZPPlatbyManager::requestOrder(const ZPMethod& command) {
  auto channel = channelWithFrame(command);
  if (!channel) return toErrorCallback(callbackAt(command, 1), kProviderNotFound);
  channel->requestOrder(command);
}

void ZPPlatbyManager::addRequestListener(const ZPMethod& command) {
  auto channel = channelWithFrame(command);
  if (!channel) return toErrorCallback(callbackAt(command, 1), kProviderNotFound);
  channel->addRequestListener(command);
}

void ZPPlatbyManager::removeRequestListener(const ZPMethod& command) {
  // There is no callback slot, so an unknown id passes silently.
  if (auto channel = channelWithFrame(command)) channel->removeRequestListener(command);
}

void ZPPlatbyManager::restoreComplateRequest(const ZPMethod& command) {
  if (auto channel = getShareObjectByType(command.getArgumentAtIndex(0))) channel->restoreComplateRequest(command);
}

void ZPPlatbyManager::finishTransactionRequest(const ZPMethod& command) {
  if (auto channel = getShareObjectByType(command.getArgumentAtIndex(0))) channel->finishTransactionRequest(command);
}

void ZPPlatbyManager::installService(const ZPMethod& command) {
  if (auto channel = getShareObjectByType(command.getArgumentAtIndex(0))) channel->installService();
}

ZPSyncResult ZPPlatbyManager::appStoreReceipt(const ZPMethod& command) {
  auto channel = getShareObjectByType(command.getArgumentAtIndex(0));
  // An unknown id and a channel without a receipt look the same to the page.
  return channel ? channel->appStoreReceipt() : std::nullopt;
}

void ZPPlatbyManager::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  // The empty fallback lets the manager drop its own frame even before getChannels. The copied
  // list still points to the same channels.
  letGoOfFrame(*this, channels_.value_or(std::vector<std::shared_ptr<ZPPlatby>>{}), frame);
}

void registerZPPlatbyManager(ClassTable& table) {
  // The names end in a colon, while pages call the actions without it.
  table.add<ZPPlatbyManager>("ZPPlatbyManager", "ZPPlugin")
      .method("getChannels:", &ZPPlatbyManager::getChannels)
      .method("request:", &ZPPlatbyManager::request)
      .method("requestOrder:", &ZPPlatbyManager::requestOrder)
      .method("addRequestListener:", &ZPPlatbyManager::addRequestListener)
      .method("removeRequestListener:", &ZPPlatbyManager::removeRequestListener)
      .method("restoreComplateRequest:", &ZPPlatbyManager::restoreComplateRequest)
      .method("finishTransactionRequest:", &ZPPlatbyManager::finishTransactionRequest)
      .method("appStoreReceipt:", &ZPPlatbyManager::appStoreReceipt)
      .method("installService:", &ZPPlatbyManager::installService);
}
