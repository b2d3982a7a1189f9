/*
 * Reads a picked document once: open it, let loadFromContents copy its bytes into data, close it
 * and hand the copy to the callback.
 */
#include "plugins/core/file/ZPDocument.h"

#include <memory>

#include "platform/device/Device.h"

bool ZPDocument::iCloudEnable() {
  // Before system 11 the platform needs a ubiquity container, which this phone never has.
  return Device::current().systemMajorVersion() >= 11;
}

void ZPDocument::downloadWithDocumentURL(const std::string& url,
                                         const std::function<void(std::optional<std::vector<uint8_t>>)>& callback) {
  auto document = std::make_shared<ZPDocument>(url);
  // The handler captures by reference, so it has to run before this function returns.
  document->openWithCompletionHandler([&](bool success) {
    if (!success) return callback(std::nullopt);
    document->closeWithCompletionHandler(nullptr);
    callback(document->data);
  });
}

bool ZPDocument::loadFromContents(const std::vector<uint8_t>& contents, const std::string&, NSError*) {
  data = contents;
  return true;
}
