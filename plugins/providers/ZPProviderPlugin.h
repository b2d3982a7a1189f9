#pragma once
// The plugin base of the login, payment and share features' managers, channels and
// providers: the feature a plugin serves (`name`), the outside kit's error-documentation page
// (`errorURL`) and display name (`content`), and the wording of the kit's errors. Main thread.
#include <cstdint>
#include <string>

#include "platform/core/engine/ZPPlugin.h"

// An outside kit's error code (toErrorCallback:withSDKError:withMessage:).
struct ZPSDKError {
  int64_t code = 0;
};

class ZPProviderPlugin : public ZPPlugin {
 public:
  using ZPPlugin::toErrorCallback;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& errorURL() const { return errorURL_; }
  void setSdkErrorURL(std::string url) { errorURL_ = std::move(url); }
  const std::string& content() const { return content_; }
  void setContent(std::string content) { content_ = std::move(content); }

  // {"code": the kit's code, "message": the kit's text}; without a text, "<content> error
  // <code>" and, when there is a help page, " (see <errorURL>)".
  void toErrorCallback(const std::string& callbackId, ZPSDKError withSDKError, const std::string& withMessage);

 private:
  std::string name_;
  std::string errorURL_;
  std::string content_;
};
