#pragma once
// Reads the stores that older versions of the app left in its data folder: "storage.plist"
// (a property list, XML or binary, of texts by text key) and "egarotsn" (a keyed archive of
// such a dictionary, AES-encrypted as a whole). Pure functions; any thread.
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"

class LegacyStoreReader {
 public:
  static constexpr const char* kErrorDomain = "LegacyStoreErrorDomain";
  enum Code : int64_t { kNotParsed = 1, kNotDecrypted = 2, kNotUnarchived = 3, kNotDictionary = 4 };

  // The root dictionary of the property list.
  static Result<nlohmann::json> readPropertyList(const std::vector<uint8_t>& bytes);
  // The archived dictionary, decrypted with `key`.
  static Result<nlohmann::json> readEncryptedArchive(const std::vector<uint8_t>& bytes, std::string_view key);
};
