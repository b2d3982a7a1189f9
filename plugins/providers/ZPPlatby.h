#pragma once
// Base of every payment channel: its id, display text and readiness, its description for
// pages, and the operations the payment feature forwards (each a no-op here). Channels are
// made by class name with a plain initialiser and read their own slots of the page's call.
// Owned by the payment feature's manager; main thread only.
#include <string>

#include <nlohmann/json.hpp>

#include "plugins/providers/ZPProviderPlugin.h"

class ClassTable;

class ZPPlatby : public ZPProviderPlugin {
 public:
  const std::string& type() const { return type_; }
  void setType(std::string type) { type_ = std::move(type); }
  const std::string& description() const { return description_; }
  void setDescription(std::string description) { description_ = std::move(description); }
  bool serviceReady() const { return serviceReady_; }
  void setServiceReady(bool ready) { serviceReady_ = ready; }

  // {"description", "id", "serviceReady"} for the payment feature's getChannels.
  virtual nlohmann::json JSDict();

  // ---- what the payment feature forwards: the page's whole call ----
  virtual void request(const ZPMethod& /*command*/) {}
  virtual void requestOrder(const ZPMethod& /*command*/) {}
  virtual void installService() {}
  virtual void restoreComplateRequest(const ZPMethod& /*command*/) {}
  virtual void addRequestListener(const ZPMethod& /*command*/) {}
  virtual void removeRequestListener(const ZPMethod& /*command*/) {}
  virtual void finishTransactionRequest(const ZPMethod& /*command*/) {}
  // Script text for the page; none gives the page no result.
  virtual ZPSyncResult appStoreReceipt() { return std::nullopt; }

 private:
  std::string type_;
  std::string description_;
  bool serviceReady_ = true;
};

void registerZPPlatby(ClassTable& table);
