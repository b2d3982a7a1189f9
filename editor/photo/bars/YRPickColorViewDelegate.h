#pragma once
// The colour picker's delegate. Optional: the default body answers std::nullopt.
#include <optional>

#include "platform/runtime/Done.h"
#include "platform/ui/UIColor.h"

class YRPickColorView;

class YRPickColorViewDelegate {
 public:
  virtual ~YRPickColorViewDelegate() = default;
  // YRPickColorView:didSelectColor:
  virtual std::optional<Done> YRPickColorViewDidSelectColor(YRPickColorView&, const UIColor&) { return std::nullopt; }
};
