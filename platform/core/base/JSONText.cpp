#include "platform/core/base/JSONText.h"

#include <nlohmann/json.hpp>

std::string vn_JSONText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
