#pragma once
// The one shape of errors below the plugin boundary, and the result type that carries a
// value or an NSError. A missing value is std::optional, not an error.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>

struct NSError {
  std::string domain;
  int64_t code = 0;
  std::map<std::string, std::string> userInfo;

  static NSError make(std::string domain, int64_t code, std::string description = {}) {
    NSError e{std::move(domain), code, {}};
    if (!description.empty()) e.userInfo["NSLocalizedDescription"] = std::move(description);
    return e;
  }
  std::string localizedDescription() const {
    auto it = userInfo.find("NSLocalizedDescription");
    return it == userInfo.end() ? domain + " error " + std::to_string(code) : it->second;
  }
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(NSError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const NSError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, NSError> state_;
};
