#pragma once
// A GPU device and its command queues, as image contexts and Metal views take them: the
// image contexts draw with the CPU, so these only carry identity. Whether the system has a
// default device is a switch tests turn. Main thread only.
#include <memory>
#include <string>

class MTLCommandQueue {};

class MTLDevice : public std::enable_shared_from_this<MTLDevice> {
 public:
  const std::string& name() const { return name_; }
  std::shared_ptr<MTLCommandQueue> newCommandQueue() { return std::make_shared<MTLCommandQueue>(); }

  // The one default device, or null when the system has none (the switch below).
  static std::shared_ptr<MTLDevice> systemDefault();
  static void setSystemDefaultAvailable(bool available);

 private:
  std::string name_ = "Simulated GPU";
};

inline std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice() { return MTLDevice::systemDefault(); }
