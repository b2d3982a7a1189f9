#pragma once
// The system image picker's photo-library source: the screen of the system's own picker,
// which runs outside the app and so shows the whole library whatever the app may see. A
// grid of the items of the picker's media types, oldest first, under a "Photos" bar with
// "Cancel"; a tap on an item picks it (a movie is copied into the temporary folder first).
// Main thread only; the picker owns its screen.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

class UIButton;
class UIImagePickerController;
class UIScrollView;

class UIImagePickerLibraryScreen : public UIViewController {
 public:
  explicit UIImagePickerLibraryScreen(std::weak_ptr<UIImagePickerController> picker) : picker_(std::move(picker)) {}
  // Makes this screen the root of every photo-library picker from now on.
  static void install();

 protected:
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  void pick(const std::string& localIdentifier);

  std::weak_ptr<UIImagePickerController> picker_;
  std::shared_ptr<UIScrollView> grid_;
  std::vector<std::shared_ptr<UIButton>> cells_;
};
