#pragma once
// A page call line read straight into a PageCall, without making a JSON object of the whole
// line first: the host's commonest line, so its cost is the host's cost per call. Only the
// plain form is read (an object holding "page", "feature" and "action" texts, an "args"
// array and a "sync" true or false, each key once, keys and texts of printable ASCII without
// escapes); any other line reads as nothing and goes the general way, so both ways give the
// same answers.
#include <optional>
#include <string_view>

#include "platform/core/engine/QLRCore.h"

class PageCallLine {
 public:
  // The call the line makes, when it has the plain form and is a valid call.
  static std::optional<PageCall> read(std::string_view line);
};
