#pragma once
// One queued share or authorisation request of a share provider: the page's callback, the
// message to send, and what to call when the provider reports the end (onSuccess /
// onFailure; set by the provider base, which owns the request in its queue). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "plugins/providers/ZPShareMessage.h"

class ZPJSRequest : public std::enable_shared_from_this<ZPJSRequest> {
 public:
  using Operation = std::function<void(ZPJSRequest& request, const std::optional<NSError>& argument)>;

  std::optional<std::string> callBackID;
  std::optional<ZPShareMessage> payload;
  std::string type;
  bool sendHasPendingOperation = false;
  Operation success;  // empty: nobody to tell
  Operation failure;

  // Calls the success or failure operation with (request, argument), when there is one.
  void onSuccess(const std::optional<NSError>& argument = std::nullopt) {
    auto self = shared_from_this();  // the operation may drop the request from its queue
    if (success) success(*self, argument);
  }
  void onFailure(const std::optional<NSError>& argument) {
    auto self = shared_from_this();
    if (failure) failure(*self, argument);
  }
};
