/*
 * Turns the raw bytes of a legacy store into a JSON object stage by stage, answering the first
 * stage that fails with its own error code. Both readers insist on an object at the root, so a
 * caller can walk the items without checking again.
 */
#include "plugins/core/storage/LegacyStoreReader.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/VNAESCrypt.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"

Result<nlohmann::json> LegacyStoreReader::readPropertyList(const std::vector<uint8_t>& bytes) {
  auto parsed = propertyListFromData(bytes);
  if (!parsed) return NSError::make(kErrorDomain, kNotParsed, "not a property list");
  // A list at the root parses well, so it passes the check above and ends here.
  if (!parsed.value().is_object()) return NSError::make(kErrorDomain, kNotDictionary, "root is not a dictionary");
  return std::move(parsed).value();
}

Result<nlohmann::json> LegacyStoreReader::readEncryptedArchive(const std::vector<uint8_t>& bytes, std::string_view key) {
  auto plain = vn_AESDecryptWithKey(bytes, key);
  if (!plain) return NSError::make(kErrorDomain, kNotDecrypted, "does not decrypt");
  auto root = unarchiveObjectWithData(*plain);
  if (!root) return NSError::make(kErrorDomain, kNotUnarchived, "not a keyed archive");
  if (!root.value().is_object()) return NSError::make(kErrorDomain, kNotDictionary, "root is not a dictionary");
  return std::move(root).value();
}
