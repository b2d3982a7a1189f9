#pragma once
// The system's music picker over the phone's music library (platform/device's
// SimulatedMusicLibrary). Whoever shows it presents it; once it has appeared the simulated
// user answers on a later main-queue turn with the library's picked songs or a cancel, and
// the delegate (weak) hears it and dismisses the picker. Main thread only.
#include <memory>
#include <string>

#include "platform/media/MPMediaItem.h"
#include "platform/media/MPMediaPickerControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class MPMediaPickerController : public UIViewController {
 public:
  explicit MPMediaPickerController(uint64_t mediaTypes = MPMediaTypeAnyAudio) : mediaTypes_(mediaTypes) {}

  uint64_t mediaTypes() const { return mediaTypes_; }
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  bool showsCloudItems() const { return showsCloudItems_; }
  void setShowsCloudItems(bool shows) { showsCloudItems_ = shows; }
  bool allowsPickingMultipleItems() const { return allowsPickingMultipleItems_; }
  void setAllowsPickingMultipleItems(bool allows) { allowsPickingMultipleItems_ = allows; }
  std::shared_ptr<MPMediaPickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MPMediaPickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

 protected:
  void viewDidAppear(bool animated) override;

 private:
  void userAnswered();

  const uint64_t mediaTypes_;
  std::string prompt_;
  bool showsCloudItems_ = true;
  bool allowsPickingMultipleItems_ = false;
  bool answered_ = false;
  std::weak_ptr<MPMediaPickerControllerDelegate> delegate_;
};
