#pragma once
// Base of every share provider: its description for pages, the share feature's operations,
// and the authorise-then-send queue of ZPJSRequest objects. A queue step runs 0.1 s after
// sendNext (on the hand-driven clock) and starts the first request not yet pending; a
// request leaves the queue when its provider reports success or failure, or when it is
// refused for want of authorisation (64003). A failed authorisation drops every waiting
// send without an answer. Providers implement the protocol operations below. Made by class
// name with a plain initialiser; owned by the share feature's manager; main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugins/providers/ZPProviderPlugin.h"
#include "plugins/providers/ZPJSRequest.h"

class ClassTable;
class ZPAuthorizeView;

// The share feature's parameter error: a message it cannot send as the page gave it.
inline constexpr int64_t kShareParameterError = -1;
inline constexpr const char* kShareParameterErrorText = "Parameter error";

class ZPShare : public ZPProviderPlugin {
 public:
  const std::string& type() const { return type_; }
  void setType(std::string type) { type_ = std::move(type); }
  bool authenticated() const { return authenticated_; }
  void setAuthenticated(bool value) { authenticated_ = value; }
  bool nativeClient() const { return nativeClient_; }
  void setNativeClient(bool value) { nativeClient_ = value; }
  const std::optional<std::string>& accessToken() const { return accessToken_; }
  void setAccessToken(std::optional<std::string> token) { accessToken_ = std::move(token); }
  const std::string& note() const { return note_; }
  void setNote(std::string note) { note_ = std::move(note); }
  const std::string& commonPath() const { return commonPath_; }
  void setCommonPath(std::string path) { commonPath_ = std::move(path); }

  // {"authenticated", "nativeClient", "accessToken", "description", "id"}.
  virtual nlohmann::json JSDict();

  // ---- what the share feature forwards: the page's whole call ----
  // [0] cb: the description when authorised, else an authorisation.
  virtual void authorize(const ZPMethod& command);
  virtual void forbid(const ZPMethod& command);
  // [0] cb, [2] message: queued, then sent in turn; a message that is no object is the
  // parameter error.
  virtual void send(const ZPMethod& command);
  virtual bool launchMiniProgram(const ZPMethod& /*command*/) { return false; }
  virtual bool openCustomerServiceChat(const ZPMethod& /*command*/) { return false; }
  // 64001, 64003, 640014 to 640018: the share feature's texts; others the plugin base's.
  std::string errorMsgWithCode(int64_t code) override;

  // ---- the protocol: what each provider does (base behaviour) ----
  virtual bool logOut() { return true; }
  virtual std::optional<std::string> getToken() { return std::nullopt; }
  virtual bool cancelPrevAuthorize() { return false; }
  // Each reports the end through the request's onSuccess / onFailure.
  virtual bool authorizeWithURL(const std::optional<std::string>& /*url*/, const std::shared_ptr<ZPJSRequest>& /*request*/) {
    return false;
  }
  virtual bool send(const ZPShareMessage& /*message*/, const std::shared_ptr<ZPJSRequest>& /*request*/) { return false; }
  virtual std::shared_ptr<ZPAuthorizeView> getAuthorizeControl() { return nullptr; }
  virtual void doInit() {}

  // ---- the base's own ----
  // The message of a page's dictionary with sendPict and sendThumb set; none for no dictionary.
  static std::optional<ZPShareMessage> getMsgWithDict(const nlohmann::json& dict);
  void authorizeWithURL(const std::optional<std::string>& url, const std::optional<std::string>& withCallBack);
  // Schedules one queue step 0.1 s from now.
  void sendNext();

  size_t queuedRequests() const { return queue_.size(); }

 private:
  void queueStep();
  void authorizeSuccess(ZPJSRequest& request);
  void authorizeFailure(ZPJSRequest& request, const std::optional<NSError>& error);
  void sendSuccess(ZPJSRequest& request);
  void sendFailure(ZPJSRequest& request, const std::optional<NSError>& error);
  void dropFromQueue(const ZPJSRequest& request);
  void answerError(const std::optional<std::string>& callbackId, const std::optional<NSError>& error);

  std::string type_;
  bool authenticated_ = false;
  bool nativeClient_ = false;
  std::optional<std::string> accessToken_;
  std::string note_;
  std::string commonPath_;
  std::shared_ptr<ZPJSRequest> authorizing_;
  std::vector<std::shared_ptr<ZPJSRequest>> queue_;
};

void registerZPShare(ClassTable& table);
