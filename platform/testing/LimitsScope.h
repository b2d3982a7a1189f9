#pragma once
// Makes `limits` the process's ResourceLimits for the scope of a test, then puts back what
// was there.
#include "platform/foundation/ResourceLimits.h"

class LimitsScope {
 public:
  explicit LimitsScope(const ResourceLimits& limits) : saved_(ResourceLimits::current()) {
    ResourceLimits::setCurrent(limits);
  }
  ~LimitsScope() { ResourceLimits::setCurrent(saved_); }
  LimitsScope(const LimitsScope&) = delete;
  LimitsScope& operator=(const LimitsScope&) = delete;

 private:
  ResourceLimits saved_;
};
