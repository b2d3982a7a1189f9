#pragma once
// The core's form POST: sends `parameters` as an application/x-www-form-urlencoded body
// (names and values escaped with URLEncodedStringEx) on a JLNetConnection and hands the
// decoded JSON answer, or the failure, to the main queue. The post keeps itself alive while
// its connection runs. Start it from any thread; the callbacks run on the main queue.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct NSError;

class JLNetFormPost {
 public:
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  using Success = std::function<void(const nlohmann::json& answer)>;
  using Failure = std::function<void(const NSError& error)>;

  // An answer that is no JSON, or larger than 1 MiB, is a failure.
  static void post(const std::string& url, const Parameters& parameters, Success success, Failure failure);
  // The form body of `parameters`, in their order.
  static std::string formBody(const Parameters& parameters);
};
