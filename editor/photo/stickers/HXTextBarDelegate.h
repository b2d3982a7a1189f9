#pragma once
// What the text bar's owner hears. Every operation is optional: the default body answers
// std::nullopt.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"

class HXText;
class HXTextBar;

class HXTextBarDelegate {
 public:
  virtual ~HXTextBarDelegate() = default;
  // hx_textBarController:didFinishText: (null for empty text)
  virtual std::optional<Done> hx_textBarController(HXTextBar&, const std::shared_ptr<HXText>&) { return std::nullopt; }
  virtual std::optional<Done> hx_textBarControllerDidCancel(HXTextBar&) { return std::nullopt; }
  virtual std::optional<Done> hx_textBarControllerDidReachMaximumLimit(HXTextBar&) { return std::nullopt; }
};
