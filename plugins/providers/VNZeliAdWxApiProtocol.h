#pragma once
// What the advertising module that opens mini-programs through VNZeliAdWmApi listens with.
// The module is not ours; only this optional operation is used of it. Main thread.
#include <optional>
#include <string>

#include "platform/runtime/Done.h"

class VNZeliAdWxApiProtocol {
 public:
  virtual ~VNZeliAdWxApiProtocol() = default;
  // Optional: the extension message a launched mini-program answered with.
  virtual std::optional<Done> wxApiOnResp(const std::string& /*extMsg*/) { return std::nullopt; }
};
