#pragma once
// The system's document picker: shown over a presenting controller, it lets the user pick
// documents of the given types (the simulated user's answer comes from DocumentPicks) and
// tells its delegate, then dismisses itself. Main thread only; the presenter owns it while
// it is shown, the delegate is weak.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIDocumentPickerDelegate.h"
#include "platform/ui/UIViewController.h"

enum class UIDocumentPickerMode : int64_t { Import = 0, Open = 1, ExportToService = 2, MoveToService = 3 };

class UIDocumentPickerViewController : public UIViewController {
 public:
  UIDocumentPickerViewController(std::vector<std::string> documentTypes, UIDocumentPickerMode inMode)
      : documentTypes_(std::move(documentTypes)), mode_(inMode) {}

  const std::vector<std::string>& documentTypes() const { return documentTypes_; }
  UIDocumentPickerMode documentPickerMode() const { return mode_; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool value) { allowsMultipleSelection_ = value; }
  std::shared_ptr<UIDocumentPickerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIDocumentPickerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Presents the picker over `presenter`; when there is none, or it cannot present now (not
  // on screen, already presenting), the picker shows on its own. The user answers once it
  // has appeared, on a later main-queue turn; the picker then dismisses itself and tells
  // its delegate.
  void presentFrom(const std::shared_ptr<UIViewController>& presenter);
  bool isShown() const { return shown_; }

 private:
  void userAnswered();

  const std::vector<std::string> documentTypes_;
  const UIDocumentPickerMode mode_;
  bool allowsMultipleSelection_ = false;
  bool shown_ = false;
  std::weak_ptr<UIDocumentPickerDelegate> delegate_;
};
