#pragma once
// The filtered views whose saved state is an effect type (HXFilterEffectType).
#include <cstdint>

class HXFilterDataProtocol {
 public:
  virtual ~HXFilterDataProtocol() = default;
  virtual uint64_t type() const = 0;
  virtual void setType(uint64_t type) = 0;
};
