#pragma once
// One call of an exported method of a native-page component or module: the page's arguments
// in order, and the page callback. A function the page passed sits in `arguments` as null and
// is the callback (the last one, when a page passed several). Plain value; main thread only.
#include <functional>

#include <nlohmann/json.hpp>

// The page callback: a result and the keep-alive flag. With the flag set the callback stays
// usable; without it the callback is spent and later calls are dropped. Empty when the page
// gave no function; callers test it before calling.
using WXModuleKeepAliveCallback = std::function<void(const nlohmann::json& result, bool keepAlive)>;

struct WXMethodCall {
  // Mutable so that a method can take an argument too large to copy: the engine makes a call
  // for one invocation and reads nothing back from it.
  mutable nlohmann::json arguments = nlohmann::json::array();
  WXModuleKeepAliveCallback callback;

  // The argument at `index`, null when the page gave fewer.
  const nlohmann::json& argument(size_t index) const {
    static const nlohmann::json none;
    return arguments.is_array() && index < arguments.size() ? arguments[index] : none;
  }
  // The argument at `index` moved out (null is left behind), null when the page gave fewer.
  nlohmann::json takeArgument(size_t index) const {
    return arguments.is_array() && index < arguments.size() ? std::move(arguments[index]) : nlohmann::json();
  }
};
