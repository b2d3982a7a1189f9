#pragma once
// The text a layout manager lays out: an attributed string that holds its layout managers.
// Layout managers see its changes on their next question. Main thread, like its views.
#include <memory>
#include <vector>

#include "platform/graphics/NSAttributedString.h"

class NSLayoutManager;

class NSTextStorage : public NSAttributedString, public std::enable_shared_from_this<NSTextStorage> {
 public:
  NSTextStorage() = default;
  explicit NSTextStorage(NSAttributedString text) : NSAttributedString(std::move(text)) {}
  void setAttributedString(const NSAttributedString& text) { NSAttributedString::operator=(text); }

  // Held strongly; the manager points back weakly (the storage must be in a shared_ptr).
  void addLayoutManager(const std::shared_ptr<NSLayoutManager>& manager);
  const std::vector<std::shared_ptr<NSLayoutManager>>& layoutManagers() const { return managers_; }

 private:
  std::vector<std::shared_ptr<NSLayoutManager>> managers_;
};
