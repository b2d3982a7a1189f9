#pragma once
// Test support for the providers' host tests: page script on vexo-app whose answers the page
// prints, and the printed lines read back from the host's output.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A line running `script` on page `p` after defining show(tag): a callback id whose answers
// print as "TAG STATUS MESSAGE".
nlohmann::json page(const std::string& script, const std::string& p = "p1");
// The console lines of page `p`, in order.
std::vector<std::string> console(const std::vector<nlohmann::json>& out, const std::string& p = "p1");
