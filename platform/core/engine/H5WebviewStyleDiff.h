#pragma once
// Compares a window's styles before and after a change: whether its place or size changed.
// A plain value; any thread.
#include <nlohmann/json_fwd.hpp>

class H5WebviewStyleDiff {
 public:
  // Spelled as the core spells it; the order of the two does not matter.
  static H5WebviewStyleDiff diffWithOldSytles(const nlohmann::json& styles, const nlohmann::json& withNewStyle);
  bool hasLayoutChange() const { return hasLayoutChange_; }

 private:
  bool hasLayoutChange_ = false;
};
