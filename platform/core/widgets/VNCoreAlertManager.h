#pragma once
// The core's plain alert: the platform's alert controller with one button per text, shown
// over the controller on screen; the block hears the tapped button's position. Main
// thread only; the shared manager lives for the process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIAlertController;

class VNCoreAlertManager {
 public:
  using ClickBlock = std::function<void(int64_t index)>;
  static VNCoreAlertManager& sharedManager();
  // The alert shown, or null when there is no screen to show it on.
  std::shared_ptr<UIAlertController> showAlertWithTitle(const std::string& title, const std::string& withContent,
                                                        const std::vector<std::string>& withButtons,
                                                        ClickBlock withClickBlock);
};
