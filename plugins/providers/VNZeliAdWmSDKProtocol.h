#pragma once
// The few messaging-kit operations an advertising module needs to open a mini-program,
// without depending on the kit itself; VNZeliAdWmApi, found by class name, answers them.
// Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

class VNZeliAdWxApiProtocol;
struct NSUserActivity;

class VNZeliAdWmSDKProtocol {
 public:
  virtual ~VNZeliAdWmSDKProtocol() = default;
  // Keeps the delegate (weakly) and registers the app with the kit; whether it accepted.
  virtual bool registerApp(const std::string& appId, const std::string& universalLink,
                           std::weak_ptr<VNZeliAdWxApiProtocol> andDelegate) = 0;
  // The kit's answer to a URL or universal link opened on the app.
  virtual bool handleOpenUrl(const std::string& url) = 0;
  virtual bool handleOpenUniversalLink(const NSUserActivity& userActivity) = 0;
  virtual bool isWXAppInstalled() = 0;
  // Sends the launch request; `withCompletion` learns whether the kit took it.
  virtual void launchMiniProgram(const std::string& userName, const std::string& withPath,
                                 const std::optional<std::string>& withType,
                                 std::function<void(bool)> withCompletion) = 0;
};
