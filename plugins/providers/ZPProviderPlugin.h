#pragma once
// The plugin base of the login, payment and share features' managers, channels and
// providers: the feature a plugin serves (`name`); the kit's error-documentation page, display
// name and error wording are the plugin base's (ZPPlugin). Main thread.
#include <string>

#include "platform/core/engine/ZPPlugin.h"

class ZPProviderPlugin : public ZPPlugin {
 public:
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};
