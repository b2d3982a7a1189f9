#pragma once
// What the user does in the system's document picker: the documents picked (file URLs or
// plain paths, in pick order) or a cancel. Tests and the host set it before a picker shows;
// the picker reads it when it appears. Any thread.
#include <mutex>
#include <string>
#include <vector>

class DocumentPicks {
 public:
  static DocumentPicks& current();

  // The next picker answers these documents (and does not cancel).
  void setPickedDocuments(std::vector<std::string> urlsOrPaths);
  // The next picker is cancelled.
  void setCancels();
  std::vector<std::string> pickedDocuments() const;
  bool cancels() const;
  int pickersShown() const;
  void notePickerShown();
  // Nothing picked, no cancel, nothing shown.
  void reset();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> picked_;  // guarded by mutex_
  bool cancels_ = true;              // guarded by mutex_; an untouched picker is dismissed
  int shown_ = 0;                    // guarded by mutex_
};
