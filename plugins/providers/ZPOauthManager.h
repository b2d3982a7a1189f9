#pragma once
// The login feature ("OAuth"): builds its providers by class name from the feature's
// "extends" map on the first getServices (in the file's order), finds one by id ignoring
// case for each call, hands it this page's frame and forwards the call. Before that first
// getServices there are no providers, so every lookup fails. One object per page; main
// thread only.
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
class ZPOauth;

class ZPOauthManager : public ZPPlugin {
 public:
  // [0] cb: the providers' descriptions, in list order.
  void getServices(const ZPMethod& command);
  // [0] provider id, [1] cb, [2] options; not found: -3 to cb.
  void login(const ZPMethod& command);
  // [0] provider id, [1] cb; not found or refused: -3.
  void preLogin(const ZPMethod& command);
  // [0] provider id; not found: nothing.
  void closeAuthView(const ZPMethod& command);
  // [0] provider id; synchronous: the provider's boolean, else undefined.
  ZPSyncResult getCheckBoxState(const ZPMethod& command);
  // [0] provider id, [1] cb, [2] options; not found or refused: -3.
  void authorize(const ZPMethod& command);
  // [0] provider id (text), [1] cb; not found (or no text id): -3.
  void logout(const ZPMethod& command);
  // [0] provider id, [1] cb; not found: -3.
  void getUserInfo(const ZPMethod& command);
  void addPhoneNumber(const ZPMethod& command);
  // Granted: the feature needs no device permission.
  int64_t authorizeStatus() const { return 3; }

  // The page's own frame closing: its providers let it go.
  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // The first provider whose id equals `identify` ignoring case, its frame set to this
  // page's; null when none (or no text id, or no providers yet).
  std::shared_ptr<ZPOauth> getOauthObjectById(const nlohmann::json& identify);

 private:
  void makeProviders();
  // Options for the provider: the slot when it is a dictionary.
  static std::optional<nlohmann::json> options(const ZPMethod& command, size_t slot);

  std::optional<std::vector<std::shared_ptr<ZPOauth>>> providers_;
};

void registerZPOauthManager(ClassTable& table);
