#pragma once
// What a layer runs when one of its properties or its place in a visible tree changes, as
// its delegate answers for a key. Main thread only.
#include <string>

#include <nlohmann/json_fwd.hpp>

class NSObject;

// The keys of a layer joining and leaving a visible layer tree.
inline constexpr const char* kCAOnOrderIn = "onOrderIn";
inline constexpr const char* kCAOnOrderOut = "onOrderOut";

class CAAction {
 public:
  virtual ~CAAction() = default;
  virtual void runActionForKey(const std::string& key, NSObject& object, const nlohmann::json& arguments) = 0;
};
