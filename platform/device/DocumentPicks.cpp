/*
 * Keeps one process-wide answer for document pickers behind a mutex. Setting documents or a cancel
 * writes both fields under one lock, so the later call wins outright; reading leaves the answer in
 * place for the next picker too.
 */
#include "platform/device/DocumentPicks.h"

DocumentPicks& DocumentPicks::current() {
  static DocumentPicks picks;
  return picks;
}

void DocumentPicks::setPickedDocuments(std::vector<std::string> urlsOrPaths) {
  std::lock_guard lock(mutex_);
  picked_ = std::move(urlsOrPaths);
  cancels_ = false;
}

void DocumentPicks::setCancels() {
  std::lock_guard lock(mutex_);
  picked_.clear();
  cancels_ = true;
}

std::vector<std::string> DocumentPicks::pickedDocuments() const {
  // Copied under the lock, so later sets don't reach the caller's list.
  std::lock_guard lock(mutex_);
  return picked_;
}

bool DocumentPicks::cancels() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

int DocumentPicks::pickersShown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void DocumentPicks::notePickerShown() {
  std::lock_guard lock(mutex_);
  ++shown_;
}

void DocumentPicks::reset() {
  std::lock_guard lock(mutex_);
  picked_.clear();
  cancels_ = true;
  shown_ = 0;
}
