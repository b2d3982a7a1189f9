#include "platform/ui/UIDocumentPickerViewController.h"

#include "platform/device/DocumentPicks.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/FileURL.h"

void UIDocumentPickerViewController::presentFrom(const std::shared_ptr<UIViewController>& presenter) {
  if (shown_) return;
  shown_ = true;
  DocumentPicks::current().notePickerShown();
  auto self = selfAs<UIDocumentPickerViewController>();
  // Not animated: the headless user answers at once, and no answer waits on the clock.
  if (presenter) presenter->presentViewController(self, false, [self] { self->userAnswered(); });
  if (!presentingViewController()) DispatchQueue::main()->async([self] { self->userAnswered(); });
}

void UIDocumentPickerViewController::userAnswered() {
  auto self = selfAs<UIDocumentPickerViewController>();  // the delegate may drop its reference
  if (!shown_) return;
  shown_ = false;
  auto& picks = DocumentPicks::current();
  const bool cancelled = picks.cancels();
  std::vector<std::string> urls;
  for (const auto& picked : picks.pickedDocuments()) urls.push_back(fileURLForPath(picked));
  if (!allowsMultipleSelection_ && urls.size() > 1) urls.resize(1);
  // The picker dismisses itself as it tells its delegate, as the system's does.
  if (presentingViewController()) dismissViewControllerAnimated(false);
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (cancelled || urls.empty()) {
    delegate->documentPickerWasCancelled(*this);
  } else if (!delegate->documentPicker(*this, urls)) {
    delegate->documentPicker(*this, urls.front());
  }
}
