#pragma once
// The full-screen host of the camera picker in crop mode: a navigation controller without a
// root that shows the picker's view, so the picker can be exchanged for a new one while the
// host stays up (the camera opens again after the crop editor is cancelled). The picker is
// not made a child; the host's appearance reaches the picker it shows. Main thread only;
// owned by the camera plugin.
#include <memory>
#include <vector>

#include "platform/ui/UINavigationController.h"

class ZPEmptyBlackViewController : public UINavigationController {
 public:
  // Removes every subview of the host's view, then shows the picker's view over it.
  void addImagePicker(const std::shared_ptr<UIViewController>& picker);
  std::shared_ptr<UIViewController> imagePicker() const { return picker_; }

  void viewDidLayoutSubviews() override;

 protected:
  std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const override;

 private:
  std::shared_ptr<UIViewController> picker_;  // the one whose view is shown
};
