#pragma once
// The share-this-app panel's share manager: its providers come once from the runtime's
// resource bundle ("QueloraApi.bundle/feature.plist", key "Share", sub-key "extend") instead
// of the app's feature list, and only those whose client is installed (or "sinaweibo") join.
// It has no page context. Owned by the panel; main thread only.
#include <memory>
#include <vector>

#include "plugins/providers/ZPShareManager.h"

class VNQAPPShareManager : public ZPShareManager {
 public:
  // The providers, made on first use.
  const std::vector<std::shared_ptr<ZPShare>>& getServices();
  // [1] provider id: that provider's send, when it exists.
  void send(const ZPMethod& command);

 protected:
  void prepare(ZPShare& provider) override;
  nlohmann::ordered_json extendMap() const override;

 private:
  bool made_ = false;
};
