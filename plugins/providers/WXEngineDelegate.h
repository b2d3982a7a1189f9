#pragma once
// What the messaging app's share engine tells its provider about mini-program launches and
// customer-service chats; all optional. Main thread.
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class WXEngineDelegate {
 public:
  virtual ~WXEngineDelegate() = default;
  virtual std::optional<Done> wxLaunchMiniProgramSuccess(const std::string& /*extMsg*/) { return std::nullopt; }
  virtual std::optional<Done> wxLaunchMiniProgramError(const NSError& /*error*/) { return std::nullopt; }
  virtual std::optional<Done> wxOpenCustomerServiceChatSuccess(const std::string& /*text*/) { return std::nullopt; }
  virtual std::optional<Done> wxOpenCustomerServiceError(const NSError& /*error*/) { return std::nullopt; }
};
