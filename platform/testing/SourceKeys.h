#pragma once
// For tests of text tables: the keys a program looks up, read off its own sources. Any thread.
#include <set>
#include <string>
#include <vector>

// Every key passed to `function` in the sources (.cpp, tests left out) under `folders`
// (relative to the repository): arguments that are a string literal or a choice between two
// (`c ? "a" : "b"`). Keys made at run time are not seen; a test adds those from the code.
std::set<std::string> literalKeysPassedTo(const std::string& function, const std::vector<std::string>& folders);

// The printf-style placeholders of a text in order ("%@", "%zd", ...); "%%" is none.
std::vector<std::string> formatPlaceholders(const std::string& text);
