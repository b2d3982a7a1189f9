#pragma once
// What a document picker tells its delegate; every operation is optional (std::nullopt:
// not implemented here). Called on the main thread.
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Done.h"

class UIDocumentPickerViewController;

class UIDocumentPickerDelegate {
 public:
  virtual ~UIDocumentPickerDelegate() = default;
  // Several documents, as file URLs in pick order; preferred over the single form.
  virtual std::optional<Done> documentPicker(UIDocumentPickerViewController&, const std::vector<std::string>& /*didPickDocumentsAtURLs*/) {
    return std::nullopt;
  }
  virtual std::optional<Done> documentPicker(UIDocumentPickerViewController&, const std::string& /*didPickDocumentAtURL*/) {
    return std::nullopt;
  }
  virtual std::optional<Done> documentPickerWasCancelled(UIDocumentPickerViewController&) { return std::nullopt; }
};
