#pragma once
// The simulated messaging app on the phone, as its kit sees it: installed or not, taking
// requests or not, a log of every request that reached it, and its answers, scripted per
// kind of request. It answers as the real one does, by opening a callback URL
// ("<app id>://...") or the app's universal link on our app (MessagingAppURL), on a later
// main-queue turn; an answer may be held until released, as a user who lingers there.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/MessagingAppURL.h"

struct MessagingAppRequest {
  std::string kind;  // "auth", "pay", "miniProgram", "message", "customerService"
  std::string appId;
  std::string universalLink;
  std::map<std::string, std::string> fields;  // "scope", "state", ...
  bool onAuthPage = false;                    // made on the kit's own page, without the app
  bool taken = true;

  nlohmann::json toJSON() const;
};

class MessagingApp {
 public:
  static MessagingApp& current();

  bool isInstalled() const { return installed_; }
  void setInstalled(bool installed) { installed_ = installed; }
  bool supportsApi() const { return supportsApi_; }
  void setSupportsApi(bool supports) { supportsApi_ = supports; }
  bool takesRequests() const { return takesRequests_; }
  void setTakesRequests(bool takes) { takesRequests_ = takes; }
  // Where the store offers the app.
  std::string installURL() const { return "https://apps.example.invalid/messaging"; }

  // How the app answers requests of a kind from now on: the answer's fields ("errCode",
  // "errStr"; "code", "state", "lang", "country" of "auth"; "returnKey" of "pay"; "extMsg" of
  // "miniProgram"; texts or numbers) over the defaults of the kind, and "via": "url" (the default), "universalLink" or "none"; "hold": true keeps the
  // answer until release().
  void setAnswer(const std::string& kind, const nlohmann::json& answer);

  // ---- the kit's side ----
  // The app learns the registration that its answers go back to.
  void registerApp(const std::string& appId, const std::string& universalLink);
  // Logs the request and answers it as scripted; false (and no answer) when the app is not
  // installed or takes no requests.
  bool receive(MessagingAppRequest request);
  // The kit's own authorisation page signs in without the app: logged, and answered to
  // `done` on a later turn (or when released).
  void answerOnAuthPage(MessagingAppRequest request, std::function<void(const MessagingAppMessage&)> done);

  // ---- the user's side ----
  // Sends the answers held back, in order.
  void release();
  // The user opens our app from the messaging app with a message (a launch request); false
  // when the app is not installed or no app registered.
  bool launchApp(const std::string& messageExt);

  const std::vector<MessagingAppRequest>& requests() const { return requests_; }
  // Installed, taking requests, default answers, nothing logged or held.
  void reset();

 private:
  struct Answer {
    MessagingAppMessage message;
    std::string via;
    bool hold = false;
  };
  Answer answerFor(const MessagingAppRequest& request) const;
  void deliver(std::function<void()> send, bool hold);

  bool installed_ = true;
  bool supportsApi_ = true;
  bool takesRequests_ = true;
  std::string appId_, universalLink_;
  std::map<std::string, nlohmann::json> answers_;
  std::vector<MessagingAppRequest> requests_;
  std::vector<std::function<void()>> held_;
};
