#pragma once
// A picked document read through the system's document class: opening it keeps its
// contents in `data`. Made and read on one thread (a global queue in the file plugin).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIDocument.h"

class ZPDocument : public UIDocument {
 public:
  using UIDocument::UIDocument;
  ~ZPDocument() override { data.reset(); }

  // Whether the system's document storage can be used (system 11 and later).
  static bool iCloudEnable();
  // Opens the document at `url` and hands its contents to `callback` (nullopt when it cannot
  // be opened), on the calling thread.
  static void downloadWithDocumentURL(const std::string& url,
                                      const std::function<void(std::optional<std::vector<uint8_t>>)>& callback);

  std::optional<std::vector<uint8_t>> data;

 protected:
  bool loadFromContents(const std::vector<uint8_t>& contents, const std::string& ofType, NSError* error) override;
};
