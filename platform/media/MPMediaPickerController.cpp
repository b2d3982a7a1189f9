/*
 * Answers a music picker from the simulated library: appearing queues the answer on the main
 * queue, and userAnswered then reports a pick or a cancel once.
 */
#include "platform/media/MPMediaPickerController.h"

#include "platform/device/SimulatedMusicLibrary.h"
#include "platform/foundation/DispatchQueue.h"

void MPMediaPickerController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  if (answered_) return;
  SimulatedMusicLibrary::current().notePickerShown();
  // Held weakly, so a picker released before the queue runs is not answered.
  std::weak_ptr<MPMediaPickerController> weak = weakAs<MPMediaPickerController>();
  DispatchQueue::main()->async([weak] {
    if (auto self = weak.lock()) self->userAnswered();
  });
}

void MPMediaPickerController::userAnswered() {
  auto self = selfAs<MPMediaPickerController>();  // the delegate may drop its reference
  // Appearing twice before the answer queues two calls; the second stops here.
  if (answered_) return;
  answered_ = true;
  const auto& library = SimulatedMusicLibrary::current();
  MPMediaItemCollection picked;
  for (auto& song : library.pickedSongs()) picked.items.push_back({std::move(song.title), std::move(song.assetURL)});
  if (!allowsPickingMultipleItems_ && picked.items.size() > 1) picked.items.resize(1);
  auto delegate = delegate_.lock();
  // An empty pick counts as a cancel.
  const bool cancelled = library.cancels() || picked.items.empty();
  const bool heard = delegate && (cancelled ? delegate->mediaPickerDidCancel(*this) : delegate->mediaPicker(*this, picked));
  // With no delegate, or one that returns false, the picker dismisses itself.
  if (!heard && presentingViewController()) dismissViewControllerAnimated(true);
}
