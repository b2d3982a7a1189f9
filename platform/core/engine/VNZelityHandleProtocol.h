#pragma once
// What the outside-app mediator hands the messaging app's callbacks to: the provider that
// sent the latest request. Called on the main thread.
#include <string>

struct NSUserActivity;

class VNZelityHandleProtocol {
 public:
  virtual ~VNZelityHandleProtocol() = default;
  // Each answers whether the URL or link was taken.
  virtual bool vnzelity_handleOpenURL(const std::string& url) = 0;
  virtual bool vnzelity_handleOpenUniversalLink(const NSUserActivity& userActivity) = 0;
};
