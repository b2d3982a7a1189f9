#pragma once
// A native-page module: an object the engine makes per page instance on the first call of
// one of its exported methods. The engine hands it its instance, which it holds weakly.
// Main thread only.
#include <memory>

class WXSDKInstance;

class WXModuleProtocol {
 public:
  virtual ~WXModuleProtocol() = default;
  virtual void setWeexInstance(std::weak_ptr<WXSDKInstance> instance) = 0;
};
