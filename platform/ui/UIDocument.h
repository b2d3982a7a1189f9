#pragma once
// A document backed by a file URL: opening reads the file's contents and hands them to
// loadFromContents, which subclasses override. One owner; the thread that opens it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/runtime/NSObject.h"

class UIDocument : public NSObject {
 public:
  explicit UIDocument(std::string fileURL) : fileURL_(std::move(fileURL)) {}
  const std::string& fileURL() const { return fileURL_; }
  // The file path of the URL; empty when it is not a readable file URL.
  std::string filePath() const;

  // Reads the file and loads it; the completion gets whether both worked. Runs on the
  // calling thread.
  void openWithCompletionHandler(const std::function<void(bool success)>& completion);
  void closeWithCompletionHandler(const std::function<void(bool success)>& completion);
  bool isOpen() const { return open_; }

 protected:
  // Answers whether the contents could be taken; sets `error` when not.
  virtual bool loadFromContents(const std::vector<uint8_t>& contents, const std::string& ofType, NSError* error);

 private:
  const std::string fileURL_;
  bool open_ = false;
};
