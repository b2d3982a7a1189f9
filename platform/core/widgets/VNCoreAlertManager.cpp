/*
 * Presents an alert over the controller on screen and reports a tap by the button's position. The
 * presenter is looked up anew on each call, and the buttons are added before the alert is
 * presented.
 */
#include "platform/core/widgets/VNCoreAlertManager.h"

#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/ui/UIAlertController.h"

VNCoreAlertManager& VNCoreAlertManager::sharedManager() {
  static VNCoreAlertManager manager;
  return manager;
}

std::shared_ptr<UIAlertController> VNCoreAlertManager::showAlertWithTitle(const std::string& title,
                                                                          const std::string& withContent,
                                                                          const std::vector<std::string>& withButtons,
                                                                          ClickBlock withClickBlock) {
  auto presenter = vn_findCurrentShowingViewController();
  // With no presenter the block is never called, so a caller waiting for a tap must check for
  // null.
  if (!presenter) return nullptr;
  auto alert = UIAlertController::alertControllerWithTitle(title, withContent, UIAlertControllerStyle::Alert);
  for (size_t i = 0; i < withButtons.size(); ++i) {
    // Each action keeps its own copy of the block and index, since taps come after this call
    // returns: of two buttons, the second reports 1.
    alert->addAction(UIAlertAction::actionWithTitle(withButtons[i], UIAlertActionStyle::Default,
                                                    [withClickBlock, i](UIAlertAction&) {
                                                      if (withClickBlock) withClickBlock(int64_t(i));
                                                    }));
  }
  presenter->presentViewController(alert, true);
  return alert;
}
