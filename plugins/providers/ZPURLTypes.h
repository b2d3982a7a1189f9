#pragma once
// The app's URL types ("CFBundleURLTypes" of the information property list). Main thread.
#include <optional>
#include <string>

// The first scheme of the first URL type whose name equals `name` ignoring case; none when
// there is no such type or it has no scheme.
std::optional<std::string> firstSchemeOfURLType(const std::string& name);
