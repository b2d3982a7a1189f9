#pragma once
// The call object of a page action: the page's arguments and the calling web view.
// A plain value; any thread.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"

struct ZPMethod {
  nlohmann::json arguments = nlohmann::json::array();
  std::string htmlID;  // the calling frame's id

  // A slot, or null when missing.
  const nlohmann::json& getArgumentAtIndex(size_t index) const { return ZPPluginParamHelper::at(arguments, index); }
  // Slot 0 as the page put it, as text: the callback id of an asynchronous action.
  std::string callbackId() const {
    const auto& slot = getArgumentAtIndex(0);
    if (slot.is_string()) return slot.get<std::string>();
    if (slot.is_number_integer()) return std::to_string(slot.get<int64_t>());
    if (slot.is_number()) return slot.dump();
    return {};
  }
};
