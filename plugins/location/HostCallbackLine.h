#pragma once
// Test support for the location host tests: finding the page's answers in the host's lines.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The first line answering callback `id`; null when none did.
nlohmann::json callbackTo(const std::vector<nlohmann::json>& lines, const std::string& id);
