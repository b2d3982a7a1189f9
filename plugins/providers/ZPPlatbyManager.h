#pragma once
// The payment feature ("Payment"): builds its channels by class name from the feature's
// "extends" map on the first getChannels (in the file's order), finds one by id ignoring
// case for each call and hands it the page's whole call. Before that first getChannels there
// are no channels, so every lookup fails. One object per page; main thread only.
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugins/providers/ZPProviderPlugin.h"

class ClassTable;
class ZPPlatby;

class ZPPlatbyManager : public ZPProviderPlugin {
 public:
  ZPPlatbyManager() { setName("Payment"); }

  // [0] cb: the channels' descriptions, in list order.
  void getChannels(const ZPMethod& command);
  // [0] channel id, [1] order, [2] cb; not found: -3 to the cb of slot 2.
  void request(const ZPMethod& command);
  // [0] channel id, [1] cb; not found: -3.
  void requestOrder(const ZPMethod& command);
  void addRequestListener(const ZPMethod& command);
  // [0] channel id; not found: nothing.
  void removeRequestListener(const ZPMethod& command);
  void restoreComplateRequest(const ZPMethod& command);
  void finishTransactionRequest(const ZPMethod& command);
  void installService(const ZPMethod& command);
  // [0] channel id; synchronous: the channel's receipt, else no result.
  ZPSyncResult appStoreReceipt(const ZPMethod& command);

  // The page's own frame closing: its channels let it go.
  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // The first channel whose type equals `type` ignoring case; null when none (or no text id,
  // or no channels yet).
  std::shared_ptr<ZPPlatby> getShareObjectByType(const nlohmann::json& type) const;

 private:
  void makeChannels();
  // The channel of slot 0 with this page's frame, or null.
  std::shared_ptr<ZPPlatby> channelWithFrame(const ZPMethod& command);

  std::optional<std::vector<std::shared_ptr<ZPPlatby>>> channels_;
};

void registerZPPlatbyManager(ClassTable& table);
