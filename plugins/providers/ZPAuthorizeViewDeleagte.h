#pragma once
// What a provider's authorisation view tells the control that shows it; all optional.
// (Spelled so.) Main thread.
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/runtime/Done.h"

class ZPAuthorizeViewDeleagte {
 public:
  virtual ~ZPAuthorizeViewDeleagte() = default;
  virtual std::optional<Done> onloaded() { return std::nullopt; }
  virtual std::optional<Done> onauthenticated() { return std::nullopt; }
  virtual std::optional<Done> onerror(const NSError& /*error*/) { return std::nullopt; }
};
