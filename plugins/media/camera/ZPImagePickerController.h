#pragma once
// The camera's system picker: the platform's image picker with what the camera feature
// keeps on it for one capture (the callback id, the output file, the popover that shows it
// on older tablets). It never turns with the device. Main thread only; owned by the camera
// plugin while a capture is open.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIImagePickerController.h"

class UIPopoverController;

class ZPImagePickerController : public UIImagePickerController {
 public:
  std::string callbackId() const { return callbackId_; }
  void setCallbackId(std::string id) { callbackId_ = std::move(id); }
  std::shared_ptr<UIPopoverController> popoverController() const { return popoverController_; }
  void setPopoverController(std::shared_ptr<UIPopoverController> popover) { popoverController_ = std::move(popover); }
  bool popoverSupported() const { return popoverSupported_; }
  void setPopoverSupported(bool supported) { popoverSupported_ = supported; }
  // Absolute path of the output file.
  std::string saveFileName() const { return saveFileName_; }
  void setSaveFileName(std::string path) { saveFileName_ = std::move(path); }
  bool animated() const { return animated_; }
  void setAnimated(bool animated) { animated_ = animated; }

  bool shouldAutorotate() override { return false; }
  bool shouldAutorotateToInterfaceOrientation(int64_t) override { return false; }
  void didReceiveMemoryWarning() override {}

 private:
  std::string callbackId_;
  std::shared_ptr<UIPopoverController> popoverController_;  // the popover holds this picker: cleared when it goes
  bool popoverSupported_ = false;
  std::string saveFileName_;
  bool animated_ = false;
};
