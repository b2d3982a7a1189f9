#pragma once
// The bundle settings of the login, payment and share providers (settings.json): base
// addresses, help pages, keys. Main thread.
#include <optional>
#include <string>

// The text setting `key`; none when it is missing or not text.
std::optional<std::string> providerSetting(const std::string& key);
