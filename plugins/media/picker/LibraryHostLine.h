#pragma once
// Test support for the picker's host tests: the host line that changes the phone's library.
#include <nlohmann/json.hpp>

// {"library": what}, with "permission", "add", "remove", "list" and the like in `what`.
nlohmann::json library(const nlohmann::json& what);
