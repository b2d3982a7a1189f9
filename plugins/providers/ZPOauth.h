#pragma once
// Base of every login provider: its description for pages, the provider operations the
// login feature forwards (each a no-op or NO here), and its token cache file, an encrypted
// keyed archive saved when the app enters the background after a change and read back by
// the provider. Observes the background, open-URL and universal-link notifications from
// initalize() until destroyed. Owned by the login feature's manager; main thread only.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
struct NSNotification;

class ZPOauth : public ZPPlugin {
 public:
  ~ZPOauth() override;

  const std::string& identify() const { return identify_; }
  void setIdentify(std::string identify) { identify_ = std::move(identify); }
  const std::string& note() const { return note_; }
  void setNote(std::string note) { note_ = std::move(note); }
  bool nativeClient() const { return nativeClient_; }
  void setNativeClient(bool installed) { nativeClient_ = installed; }
  bool needToSaveFile() const { return needToSaveFile_; }
  void setNeedToSaveFile(bool value) { needToSaveFile_ = value; }
  const std::string& mscope() const { return mscope_; }
  void setMscope(std::string scope) { mscope_ = std::move(scope); }

  // {id, description, nativeClient} for the login feature's getServices.
  virtual nlohmann::json JSDict();
  // Starts observing the notifications; the manager calls it once, after making the provider.
  virtual void initalize();

  // ---- what the login feature forwards (callback ids; options when the page gave a dictionary) ----
  virtual bool preLogin(const std::string& /*callbackId*/) { return false; }
  virtual bool closeAuthView() { return false; }
  virtual void login(const std::string& /*callbackId*/, const std::optional<nlohmann::json>& /*withParams*/) {}
  virtual bool authorize(const std::string& /*callbackId*/, const std::optional<nlohmann::json>& /*withParams*/) {
    return false;
  }
  virtual void logout(const std::string& /*callbackId*/) {}
  virtual void getUserInfo(const std::string& /*callbackId*/) {}
  virtual void addPhoneNumber(const std::string& /*callbackId*/) {}
  // Optional: none when the provider has no check box.
  virtual std::optional<bool> getCheckBoxState() { return std::nullopt; }

  // -1001 to -1003: the login feature's texts; others the plugin base's.
  std::string errorMsgWithCode(int64_t code) override;

  // ---- the token cache ----
  // Writes getSaveDict(), archived and encrypted with getAesKey(), to getSaveFilePath(),
  // atomically and readable by the app's user only; any of the three missing, or a failure,
  // leaves the old file.
  void saveOauthInfo();
  // The cached dictionary; none when the file is missing or does not decrypt and decode to one.
  std::optional<nlohmann::json> decodeSaveDict();
  virtual std::optional<std::string> getAesKey() { return std::nullopt; }
  virtual std::optional<std::string> getSaveFilePath() { return std::nullopt; }
  virtual std::optional<nlohmann::json> getSaveDict() { return std::nullopt; }

  // ---- notifications ----
  // Saves when the cached data changed since the last save.
  virtual void handleEnterBackground(const NSNotification& notification);
  virtual void handleOpenURL(const NSNotification& /*notification*/) {}
  virtual void handleUniversalLink(const NSNotification& /*notification*/) {}

 private:
  std::string identify_;
  std::string note_;
  bool nativeClient_ = false;
  bool needToSaveFile_ = false;
  std::string mscope_;
  bool observing_ = false;
};

void registerZPOauth(ClassTable& table);
