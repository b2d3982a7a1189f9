/*
 * Plays the messaging app: logs requests, works out an answer and sends it later. `receive` and
 * `answerOnAuthPage` both log first, then take their answer from `answerFor`, which lays the
 * script set for the kind over the defaults, and pass it to `deliver`. That puts it on the main
 * queue or, when held, in `held_` until `release`. An answer is fixed when the request arrives, so
 * a script changed later does not touch those already held.
 */
#include "platform/device/MessagingApp.h"

#include "platform/device/URLOpener.h"
#include "platform/foundation/DispatchQueue.h"

namespace {
// What an answer says unless scripted otherwise: the user agrees.
MessagingAppMessage defaultAnswer(const MessagingAppRequest& request) {
  MessagingAppMessage message{request.kind, {{"errCode", "0"}}};
  if (request.kind == "auth") {
    message.fields["code"] = "CODE";
    message.fields["lang"] = "en";
    message.fields["country"] = "US";
    // The request's state comes back unchanged, so the asker can match answer to request; no state
    // in, none out.
    if (auto state = request.fields.find("state"); state != request.fields.end()) message.fields["state"] = state->second;
  }
  return message;
}

std::string fieldText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  return value.dump();
}
}  // namespace

nlohmann::json MessagingAppRequest::toJSON() const {
  nlohmann::json out = {{"kind", kind}, {"appId", appId}};
  for (const auto& [key, value] : fields) out[key] = value;
  if (onAuthPage) out["authPage"] = true;
  if (!taken) out["taken"] = false;
  return out;
}

MessagingApp& MessagingApp::current() {
  static MessagingApp app;
  return app;
}

void MessagingApp::setAnswer(const std::string& kind, const nlohmann::json& answer) { answers_[kind] = answer; }

void MessagingApp::registerApp(const std::string& appId, const std::string& universalLink) {
  appId_ = appId;
  universalLink_ = universalLink;
}

MessagingApp::Answer MessagingApp::answerFor(const MessagingAppRequest& request) const {
  Answer answer{defaultAnswer(request), "url", false};
  auto script = answers_.find(request.kind);
  if (script == answers_.end() || !script->second.is_object()) return answer;
  for (const auto& [key, value] : script->second.items()) {
    if (key == "via" && value.is_string()) answer.via = value.get<std::string>();
    else if (key == "hold") answer.hold = value.is_boolean() && value.get<bool>();
    else if (value.is_null()) answer.message.fields.erase(key);
    else answer.message.fields[key] = fieldText(value);
  }
  // A failed sign-in carries no code: `{"errCode": -2}` becomes "-2", which drops the default
  // "CODE". A script that names "code" itself decides.
  if (answer.message.fields["errCode"] != "0" && !script->second.contains("code")) answer.message.fields.erase("code");
  return answer;
}

void MessagingApp::deliver(std::function<void()> send, bool hold) {
  if (hold) held_.push_back(std::move(send));
  else DispatchQueue::main()->async(std::move(send));
}

bool MessagingApp::receive(MessagingAppRequest request) {
  // Without the app nothing is logged; an app that takes no requests logs the request with `taken`
  // false, then refuses it.
  if (!installed_) return false;
  request.taken = takesRequests_;
  requests_.push_back(request);
  if (!request.taken) return false;
  const Answer answer = answerFor(request);
  if (answer.via == "none") return true;
  const bool universal = answer.via == "universalLink";
  const std::string url = universal ? MessagingAppURL::universalLink(request.universalLink, request.appId, answer.message)
                                    : MessagingAppURL::callbackURL(request.appId, answer.message);
  deliver([url, universal] { URLOpener::shared().openOnApp(url, universal); }, answer.hold);
  return true;
}

// Works without the app, so neither `installed_` nor `takesRequests_` is looked at; with "none",
// `done` is never called.
void MessagingApp::answerOnAuthPage(MessagingAppRequest request,
                                    std::function<void(const MessagingAppMessage&)> done) {
  request.onAuthPage = true;
  requests_.push_back(request);
  const Answer answer = answerFor(request);
  if (answer.via == "none") return;
  deliver([done = std::move(done), message = answer.message] { done(message); }, answer.hold);
}

void MessagingApp::release() {
  // The list is emptied before sending, so each answer goes out once; `clear` is there because a
  // moved-from vector's contents are unspecified.
  auto held = std::move(held_);
  held_.clear();
  for (auto& send : held) DispatchQueue::main()->async(std::move(send));
}

bool MessagingApp::launchApp(const std::string& messageExt) {
  if (!installed_ || appId_.empty()) return false;
  const std::string url = MessagingAppURL::callbackURL(appId_, {"launch", {{"messageExt", messageExt}}});
  DispatchQueue::main()->async([url] { URLOpener::shared().openOnApp(url, false); });
  return true;
}

// A fresh object also drops the registration, so `launchApp` answers false until `registerApp` is
// called again. Answers already on the main queue still run.
void MessagingApp::reset() { *this = MessagingApp(); }
