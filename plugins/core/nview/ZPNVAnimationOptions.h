#pragma once
// The kind and length of a transition between two native views, read from a page's options.
// A plain value; any thread.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

struct ZPNVAnimationOptions {
  enum Type : int64_t { PopIn = 0, PopOut = 1, SlideInRight = 2, SlideOutRight = 3 };

  int64_t type = PopIn;
  double duration = 0.3;  // seconds

  // A pop in of 0.3 s unless the value is a dictionary naming another type or duration
  // (milliseconds).
  static ZPNVAnimationOptions optionsWithJSON(const nlohmann::json& json);
};
