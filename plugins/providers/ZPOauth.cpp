/*
 * Gives login providers their notification wiring, error texts and encrypted token cache.
 * initalize() subscribes the provider through weak references; entering the background then saves
 * when needToSaveFile_ is set. Saving takes the dictionary, archives it, encrypts it and writes
 * it, and decodeSaveDict() undoes these steps in reverse. Dictionary, key and path come from
 * virtual getters that return none here, so a provider that overrides none of them has no cache
 * file.
 */
#include "plugins/providers/ZPOauth.h"

#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNAESCrypt.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"

ZPOauth::~ZPOauth() {
  if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this);
}

nlohmann::json ZPOauth::JSDict() {
  return {{g_qlr_string_id, identify_}, {g_qlr_string_description, note_}, {g_qlr_string_nativeClient, nativeClient_}};
}

void ZPOauth::initalize() {
  // A repeated call must not register the same handlers a second time.
  if (observing_) return;
  observing_ = true;
  auto& center = NSNotificationCenter::defaultCenter();
  auto weak = weakAs<ZPOauth>();
  // The handlers are virtual, and a call through a member pointer still dispatches on the object,
  // so a provider's own handleOpenURL runs although ZPOauth's is named below. The weak reference
  // keeps the notification centre from prolonging the provider's life.
  auto forward = [weak](void (ZPOauth::*handler)(const NSNotification&)) {
    return [weak, handler](const NSNotification& n) {
      if (auto self = weak.lock()) ((*self).*handler)(n);
    };
  };
  center.addObserver(this, UIApplicationDidEnterBackgroundNotification, forward(&ZPOauth::handleEnterBackground));
  center.addObserver(this, QLRCoreOpenUrlNotification, forward(&ZPOauth::handleOpenURL));
  center.addObserver(this, QLRCoreOpenUniversalLinksNotification, forward(&ZPOauth::handleUniversalLink));
}

std::string ZPOauth::errorMsgWithCode(int64_t code) {
  switch (code) {
    case -1001: return VNLocalizable::devLocalizedStringForKey("Not logged in or logged out");
    case -1002: return VNLocalizable::devLocalizedStringForKey("Client is not installed");
    case -1003: return VNLocalizable::devLocalizedStringForKey("The client you installed does not support authorized login");
    default: return ZPPlugin::errorMsgWithCode(code);
  }
}

void ZPOauth::saveOauthInfo() {
  auto dict = getSaveDict();
  if (!dict) return;
  auto archive = archivedDataWithRootObject(*dict);
  if (!archive) return;
  auto key = getAesKey();
  if (!key) return;
  auto encrypted = vn_AESEncryptWithKey(archive.value(), *key);
  if (!encrypted) return;
  // Only a missing path or a failed write is logged; the earlier steps give up silently.
  auto path = getSaveFilePath();
  // The file holds tokens: written whole, for the app's user only.
  if (!path || !writeFileAtomically(*path, encrypted->data(), encrypted->size(), true))
    SystemLog::write("oauth: the login cache of " + identify_ + " could not be written");
}

std::optional<nlohmann::json> ZPOauth::decodeSaveDict() {
  auto path = getSaveFilePath();
  auto key = getAesKey();
  if (!path || !key) return std::nullopt;
  auto bytes = readFileBytes(*path);
  if (!bytes) return std::nullopt;
  auto archive = vn_AESDecryptWithKey(*bytes, *key);
  if (!archive) return std::nullopt;
  auto root = unarchiveObjectWithData(*archive);
  // An archive can decode to something other than a dictionary; callers may count on an object.
  if (!root || !root.value().is_object()) return std::nullopt;
  return root.value();
}

void ZPOauth::handleEnterBackground(const NSNotification&) {
  // The flag limits writing to changed data: going to the background twice after one login writes
  // the file once.
  if (!needToSaveFile_) return;
  saveOauthInfo();
  needToSaveFile_ = false;
}

void registerZPOauth(ClassTable& table) { table.add<ZPOauth>("ZPOauth", "ZPPlugin"); }
