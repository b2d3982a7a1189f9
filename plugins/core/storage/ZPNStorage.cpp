/*
 * Answers storage calls from pages and, when the app starts, moves a legacy file into the same
 * store. Synchronous calls end in a JSNStorage_ method that takes the parameter array, reached
 * directly or by a name built at run time; asynchronous ones validate first and then send one
 * success or error callback. Each access looks the store up by domain_, so onAppStarted has to set
 * the domain and the root path before anything is imported. A marker shared by all storage objects
 * limits the import to one file per start.
 */
#include "plugins/core/storage/ZPNStorage.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/storage/QLRStorage.h"
#include "platform/core/storage/StorageManager.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/storage/LegacyStoreReader.h"

namespace fs = std::filesystem;

namespace {
// With the name "getItem" this yields "JSNStorage_getItem:", which has to match a name in
// registerZPNStorage letter for letter, colon included.
constexpr const char* kSubActionFormat = "JSNStorage_%@:";
constexpr const char* kPropertyListFile = "storage.plist";
constexpr const char* kArchiveFile = "egarotsn";

// Callers count on a missing slot reading as something that is not text, so one is_string() check
// covers both an absent and a mistyped parameter.
const nlohmann::json& param(const nlohmann::json& params, size_t index) { return ZPPluginParamHelper::at(params, index); }

// A legacy file that could not be imported is kept aside, never destroyed.
void setAside(const std::string& path) {
  // Looks for a free name first, because a rename may replace an existing file. With
  // "storage.plist.bad" taken, the next tries are "storage.plist.bad.1", then ".2". The error code
  // overloads keep a file system failure from throwing out of the app's start.
  std::error_code ec;
  std::string target = path + ".bad";
  for (int i = 1; fs::exists(target, ec); ++i) target = path + ".bad." + std::to_string(i);
  fs::rename(path, target, ec);
  if (ec)  // left in place; the next start tries again
    SystemLog::write("storage: cannot move an unreadable legacy store aside: " + ec.message());
  else
    SystemLog::write("storage: kept an unreadable legacy store aside as " + fs::path(target).filename().string());
}

// The core tells every storage object made while the app runs, one per page included, that
// the app started; the legacy stores are imported by the first only, so that one start never
// takes both files. Main thread only.
std::weak_ptr<QLRCoreApp>& migratedApp() {
  // Held weakly, so the marker does not keep a closed app alive; once that app is gone, lock()
  // gives null and matches no running app.
  static std::weak_ptr<QLRCoreApp> app;
  return app;
}
}  // namespace

// ---- synchronous actions -------------------------------------------------------------

ZPSyncResult ZPNStorage::SyncexecMethod(const ZPMethod& command) {
  // Slot 0 names the sub-action and slot 1 holds its parameters. A slot 1 that is no array counts
  // as an empty one, so {"getLength"} alone still gets its answer.
  const auto& name = command.getArgumentAtIndex(0);
  if (!name.is_string()) return std::nullopt;
  const auto& slot = command.getArgumentAtIndex(1);
  const nlohmann::json params = slot.is_array() ? slot : nlohmann::json::array();
  // Two optionals are nested here: the outer is empty when no method with this name and signature
  // took the message, the inner when the method itself has no answer. Both collapse to nullopt.
  // "getItemAsync" ends that way too, since its JSNStorage_ method returns a plain string.
  auto answer = sendMessage<ZPSyncResult, const nlohmann::json&>(
      *this, selectorFromFormat(kSubActionFormat, name.get<std::string>()), params);
  return answer ? *answer : std::nullopt;
}

// From here down to key(), a call without an argument array gets no answer at all, while an empty
// array goes on to the sub-action: getItem with [] answers "null:".
ZPSyncResult ZPNStorage::getLength(const ZPMethod& command) {
  if (!command.arguments.is_array()) return std::nullopt;
  return JSNStorage_getLength(command.arguments);
}

ZPSyncResult ZPNStorage::getItem(const ZPMethod& command) {
  if (!command.arguments.is_array()) return std::nullopt;
  return JSNStorage_getItem(command.arguments);
}

ZPSyncResult ZPNStorage::setItem(const ZPMethod& command) {
  if (!command.arguments.is_array()) return std::nullopt;
  return JSNStorage_setItem(command.arguments);
}

ZPSyncResult ZPNStorage::removeItem(const ZPMethod& command) {
  if (!command.arguments.is_array()) return std::nullopt;
  return JSNStorage_removeItem(command.arguments);
}

ZPSyncResult ZPNStorage::clear(const ZPMethod& command) {
  if (!command.arguments.is_array()) return std::nullopt;
  return JSNStorage_clear(command.arguments);
}

ZPSyncResult ZPNStorage::key(const ZPMethod& command) {
  if (!command.arguments.is_array()) return std::nullopt;
  return JSNStorage_key(command.arguments);
}

// Arguments are ignored. A store that cannot list its keys answers null, which a page can tell
// from the [] of an empty store.
ZPSyncResult ZPNStorage::getAllKeys(const ZPMethod&) {
  auto keys = getStorage()->getAllKeys();
  return keys ? resultWithArray(nlohmann::json(*keys)) : resultWithNull();
}

// ---- sub-actions ---------------------------------------------------------------------

ZPSyncResult ZPNStorage::JSNStorage_getLength(const nlohmann::json&) { return resultWithInt(getStorage()->length()); }

// The prefix separates a stored text from a missing one: a stored "null:" answers "string:null:",
// an absent key just "null:".
ZPSyncResult ZPNStorage::JSNStorage_getItem(const nlohmann::json& params) {
  const auto& key = param(params, 0);
  if (key.is_string())
    if (auto value = getStorage()->getItem(key.get_ref<const std::string&>())) return "string:" + *value;
  return std::string("null:");
}

// Values are not converted: the number 5 is refused with false and nothing is written.
ZPSyncResult ZPNStorage::JSNStorage_setItem(const nlohmann::json& params) {
  const auto &key = param(params, 0), &value = param(params, 1);
  if (!key.is_string() || !value.is_string()) return resultWithBool(false);
  return resultWithBool(getStorage()->setItemPersistent(key.get<std::string>(), value.get<std::string>()));
}

ZPSyncResult ZPNStorage::JSNStorage_removeItem(const nlohmann::json& params) {
  const auto& key = param(params, 0);
  if (!key.is_string()) return resultWithBool(false);
  return resultWithBool(getStorage()->removeItem(key.get<std::string>()));
}

ZPSyncResult ZPNStorage::JSNStorage_clear(const nlohmann::json&) {
  getStorage()->clear();
  return resultWithBool(true);
}

ZPSyncResult ZPNStorage::JSNStorage_key(const nlohmann::json& params) {
  // The index falls back to 0 when the parameter is missing, so key with [] answers the first key;
  // true reads as 1, and 1.9 as 1. It stays signed so that -1 fails the range check below before
  // the cast to size_t.
  const int64_t index = ZPPluginParamHelper::getIntValue(param(params, 0), 0);
  // The list is fetched once, so the range check and the lookup use the same keys.
  auto keys = getStorage()->getAllKeys();
  if (keys && index >= 0 && index < static_cast<int64_t>(keys->size()))
    return resultWithString((*keys)[static_cast<size_t>(index)]);
  return resultWithNull();
}

// In the asynchronous forms slot 0 is the callback id, so the key sits in slot 1 and a value in
// slot 2. The text is returned without a prefix, and "null:" stands for absence.
std::string ZPNStorage::JSNStorage_getItemAsync(const nlohmann::json& arguments) {
  const auto& key = param(arguments, 1);
  if (key.is_string())
    if (auto value = getStorage()->getItem(key.get<std::string>())) return *value;
  return "null:";
}

bool ZPNStorage::JSNStorage_setItemAsync(const nlohmann::json& arguments) {
  const auto &key = param(arguments, 1), &value = param(arguments, 2);
  if (!key.is_string() || !value.is_string()) return false;
  return getStorage()->setItemPersistent(key.get<std::string>(), value.get<std::string>());
}

bool ZPNStorage::JSNStorage_removeItemASync(const nlohmann::json& arguments) {
  const auto& key = param(arguments, 1);
  if (!key.is_string()) return false;
  return getStorage()->removeItem(key.get<std::string>());
}

// ---- asynchronous actions --------------------------------------------------------------

void ZPNStorage::answerFailed(const std::string& callbackId) { toErrorCallback(callbackId, -1, "failed"); }

// True means that the error callback has already been sent, so the caller must return at once or
// the page would be answered twice. Arguments that are no array count as too few.
bool ZPNStorage::answersLessThanTwo(const ZPMethod& command) {
  if (command.arguments.is_array() && command.arguments.size() >= 2) return false;
  answerFailed(command.callbackId());
  return true;
}

void ZPNStorage::getItemAsync(const ZPMethod& command) {
  if (answersLessThanTwo(command)) return;
  std::string value = JSNStorage_getItemAsync(command.arguments);
  // A stored text equal to "null:" also takes this branch, unlike in the synchronous getItem.
  if (value == "null:") return answerFailed(command.callbackId());
  toSucessCallback(command.callbackId(), nlohmann::json{{"data", value}});
}

void ZPNStorage::setItemAsync(const ZPMethod& command) {
  if (answersLessThanTwo(command)) return;
  if (!JSNStorage_setItemAsync(command.arguments)) return answerFailed(command.callbackId());
  toSucessCallback(command.callbackId(), nlohmann::json::object());
}

void ZPNStorage::removeItemAsync(const ZPMethod& command) {
  if (answersLessThanTwo(command)) return;
  if (!JSNStorage_removeItemASync(command.arguments)) return answerFailed(command.callbackId());
  toSucessCallback(command.callbackId(), nlohmann::json::object());
}

// Needs no parameter beyond the callback id, so there is no count check; JSNStorage_clear ignores
// what it is passed.
void ZPNStorage::clearAsync(const ZPMethod& command) {
  JSNStorage_clear(command.arguments);
  toSucessCallback(command.callbackId(), nlohmann::json::object());
}

// No list means failure, whereas an empty list is a success with "keys": [].
void ZPNStorage::getAllKeysAsync(const ZPMethod& command) {
  auto keys = getStorage()->getAllKeys();
  if (!keys) return answerFailed(command.callbackId());
  toSucessCallback(command.callbackId(), nlohmann::json{{"keys", *keys}});
}

// ---- store and migration -----------------------------------------------------------------

std::shared_ptr<QLRStorage> ZPNStorage::getStorage() const { return StorageManager::storageWithDomain(domain_); }

// The order matters: the domain is set before any lookup of the store, and the root path before
// the import writes to it. Without an app the store is activated under an empty domain and nothing
// is imported.
void ZPNStorage::onAppStarted(const nlohmann::json&) {
  auto app = appContext();
  domain_ = app ? app->appInfo().appID : std::string();
  auto store = StorageManager::activeStorageWithDomain(domain_);
  if (!app) return;
  store->setRootPath(app->appInfo().dataPath);
  // The marker is set before the import runs, so a failed import is not repeated by the next
  // storage object of the same start.
  if (migratedApp().lock() == app) return;
  migratedApp() = app;
  migrateStorage();
}

void ZPNStorage::onAppClose() {
  auto app = appContext();
  migratedApp().reset();  // the next start imports again
  StorageManager::serializeStorageWithDomain(app ? app->appInfo().appID : std::string());
}

// Empty when there is no core, no settings or no key set. The import treats that as a failure and
// keeps the archive aside.
std::optional<std::string> ZPNStorage::getAESKey() const {
  auto core = QLRCore::Instance();
  auto settings = core ? core->settings() : nullptr;
  if (!settings) return std::nullopt;
  auto key = ZPPluginParamHelper::getStringValueInDict(settings->raw, "legacyStorageKey", "");
  if (key.empty()) return std::nullopt;
  return key;
}

std::string ZPNStorage::getStorageFilePath() const {
  auto app = appContext();
  return (app ? app->appInfo().dataPath : std::string()) + "/" + kArchiveFile;
}

// Takes at most one file per call, with "storage.plist" first; an archive beside it waits for the
// next start. The chosen file is then deleted or set aside, so it is not read again under its old
// name.
void ZPNStorage::migrateStorage() {
  auto app = appContext();
  if (!app) return;
  const std::string plistPath = app->appInfo().dataPath + "/" + kPropertyListFile;
  const std::string archivePath = getStorageFilePath();
  std::error_code ec;

  std::string source;
  // Starts as a successful empty object, so an archive of zero bytes counts as imported with no
  // items and is deleted. A property list of zero bytes goes to the reader and is rejected.
  Result<nlohmann::json> content = nlohmann::json::object();
  if (fs::exists(plistPath, ec)) {
    source = plistPath;
    auto bytes = readFileBytes(plistPath);
    content = bytes ? LegacyStoreReader::readPropertyList(*bytes)
                    : Result<nlohmann::json>(NSError::make(LegacyStoreReader::kErrorDomain, 0, "unreadable"));
  } else if (fs::exists(archivePath, ec)) {
    source = archivePath;
    auto bytes = readFileBytes(archivePath);
    auto key = getAESKey();
    if (!bytes || !key) {
      // Code 0 lies outside the reader's own 1 to 4: the reader was not reached. Below, only
      // success or failure counts.
      content = NSError::make(LegacyStoreReader::kErrorDomain, 0, "unreadable or no key");
    } else if (!bytes->empty()) {
      content = LegacyStoreReader::readEncryptedArchive(*bytes, *key);
    }
  } else {
    return;
  }

  bool imported = content.ok();
  if (imported) {
    auto store = getStorage();
    for (const auto& [itemKey, value] : content.value().items()) {
      // Numbers and other values that are not text are passed over without making the import fail.
      if (!value.is_string()) continue;
      // The write stands left of && on purpose: after one failure the remaining items are still
      // written, while the result stays false.
      imported = store->setItem(itemKey, value.get<std::string>()) && imported;
    }
  }
  // The file goes only when every text was stored. After a partial failure it is kept aside, and
  // the items already written remain.
  if (imported) fs::remove(source, ec);
  else setAside(source);
}

// Calls find methods by these strings. The names with the JSNStorage_ prefix also serve
// SyncexecMethod, which builds them at run time, so renaming one here changes what pages can call.
void registerZPNStorage(ClassTable& table) {
  using S = ZPNStorage;
  table.add<ZPNStorage>("ZPNStorage", "ZPPlugin")
      .method("SyncexecMethod:", &S::SyncexecMethod)
      .method("getLength:", &S::getLength)
      .method("getItem:", &S::getItem)
      .method("setItem:", &S::setItem)
      .method("removeItem:", &S::removeItem)
      .method("clear:", &S::clear)
      .method("key:", &S::key)
      .method("getAllKeys:", &S::getAllKeys)
      .method("getItemAsync:", &S::getItemAsync)
      .method("setItemAsync:", &S::setItemAsync)
      .method("removeItemAsync:", &S::removeItemAsync)
      .method("clearAsync:", &S::clearAsync)
      .method("getAllKeysAsync:", &S::getAllKeysAsync)
      .method("JSNStorage_getLength:", &S::JSNStorage_getLength)
      .method("JSNStorage_getItem:", &S::JSNStorage_getItem)
      .method("JSNStorage_setItem:", &S::JSNStorage_setItem)
      .method("JSNStorage_removeItem:", &S::JSNStorage_removeItem)
      .method("JSNStorage_clear:", &S::JSNStorage_clear)
      .method("JSNStorage_key:", &S::JSNStorage_key)
      .method("JSNStorage_getItemAsync:", &S::JSNStorage_getItemAsync)
      .method("JSNStorage_setItemAsync:", &S::JSNStorage_setItemAsync)
      .method("JSNStorage_removeItemASync:", &S::JSNStorage_removeItemASync);
}
