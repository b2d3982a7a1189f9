/*
 * Checks a document-picker line and stores the outcome, a cancel or a list of files, in
 * DocumentPicks::current().
 */
#include "platform/device/DocumentPickerHostControl.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/DocumentPicks.h"

HostLineAnswer DocumentPickerHostControl::serve(const nlohmann::json& line) {
  const auto& picker = line["documentPicker"];
  if (!picker.is_object()) return hostLineError("\"documentPicker\" takes {\"files\": [...]} or {\"cancel\": true}");
  // A true cancel wins over "files". Any other value of it is ignored and the line then needs
  // "files".
  if (auto cancel = picker.find("cancel"); cancel != picker.end() && cancel->is_boolean() && cancel->get<bool>()) {
    DocumentPicks::current().setCancels();
    return {};
  }
  auto files = picker.find("files");
  if (files == picker.end() || !files->is_array()) return hostLineError("\"documentPicker\" needs \"files\" or \"cancel\"");
  // Collected first, so one bad entry leaves the stored picks unchanged. An empty list is
  // accepted.
  std::vector<std::string> picked;
  for (const auto& file : *files) {
    if (!file.is_string()) return hostLineError("\"documentPicker\" files are texts");
    picked.push_back(file.get<std::string>());
  }
  DocumentPicks::current().setPickedDocuments(std::move(picked));
  return {};
}
