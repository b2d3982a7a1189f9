#pragma once
// How a navigation bar looks in one of its states (standard, scroll edge): its background
// colour and title attributes; absent ones leave the bar's own. A plain value: any thread.
#include <optional>

#include "platform/ui/UIColor.h"
#include "platform/ui/UITextAttributes.h"

struct UINavigationBarAppearance {
  std::optional<UIColor> backgroundColor;
  UITextAttributes titleTextAttributes;
  bool operator==(const UINavigationBarAppearance&) const = default;
};
