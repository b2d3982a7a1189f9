/*
 * Runs the messaging app's login from the page's call to its answer. A login without a token sends
 * an authorisation request; onResp takes the matching answer, exchanges its code for tokens,
 * stores them and answers the page. With a token it answers at once or refreshes first. The
 * waiting page call is kept in callbackId_, or in authorizeCallbackId_ for authorize, and is
 * cleared when answered. Blocks given to the account API hold the provider weakly, so nothing is
 * answered once it is gone.
 */
#include "plugins/providers/ZPWXOauth.h"

#include <openssl/rand.h>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/engine/VNZelityHandleMediator.h"
#include "platform/foundation/Clock.h"
#include "platform/kits/messaging/MessagingKit.h"
#include "platform/kits/messaging/MessagingKitTypes.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/providers/ZPProviderSettings.h"
#include "plugins/providers/ZPWXAPI.h"
#include "plugins/providers/ZPWXConfiguration.h"

namespace {
using P = ZPPluginParamHelper;
using nlohmann::json;

constexpr const char* kDefaultScope = "snsapi_userinfo";

// 128 bits from the system's generator, as hexadecimal text: what no other app can guess.
// None when the generator fails: then no answer counts, as none can be told from a forgery.
std::optional<std::string> randomState() {
  // 16 bytes give 32 digits, the high half of each byte first: 0xAF becomes "af".
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
  static const char* kDigits = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
  return text;
}

// Missing options, a missing key and a value that is no text all give none.
std::optional<std::string> textIn(const std::optional<json>& options, const char* key) {
  return options ? P::stringValueOrNone(P::member(*options, key)) : std::nullopt;
}
}  // namespace

// ---- configuration and the cache ---------------------------------------------------------

void ZPWXOauth::initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext) {
  ZPOauth::initWithWebView(std::move(webView), std::move(appContext));
  const auto configuration = ZPWXConfiguration::read(*this);
  setIdentify("weixin");
  setNote(VNLocalizable::devLocalizedStringForKey("WeChat"));
  setNativeClient(MessagingKit::isAppInstalled());
  // Read before the return below, because a page's options can still supply an app id later and
  // the account API then needs its address.
  apiBaseURL_ = ZPWXAPI::baseURLFromSettings();
  // Without an app id the configured secret and link are not kept either, so a page must then give
  // all three itself.
  if (!configuration.appId) return;
  appId_ = configuration.appId;
  appSecret_ = configuration.appSecret;
  wxUniversalLink_ = configuration.universalLink;
  registerWithKit();
}

// Runs again whenever a page's options are adopted, so that the kit knows the app id in use.
void ZPWXOauth::registerWithKit() {
  MessagingKit::registerApp(appId_.value_or(""), wxUniversalLink_.value_or(""));
  VNZelityHandleMediator::sharedMediator().setVnzelity_wxHandler(selfAs<ZPWXOauth>());
}

void ZPWXOauth::initalize() {
  ZPOauth::initalize();
  if (auto saved = decodeSaveDict()) restore(*saved);
}

// The keys must match those getSaveDict writes. A value of the wrong type is treated as missing.
void ZPWXOauth::restore(const json& saved) {
  code_ = P::stringValueOrNone(P::member(saved, "code"));
  openid_ = P::stringValueOrNone(P::member(saved, "openid"));
  accessToken_ = P::stringValueOrNone(P::member(saved, "access_token"));
  refreshToken_ = P::stringValueOrNone(P::member(saved, "refresh_token"));
  extra_ = P::stringValueOrNone(P::member(saved, "extra"));
  if (const auto& info = P::member(saved, "userInfo"); info.is_object()) userInfo_ = info;
  // A missing expiry becomes 0, which makes the restored token count as expired, so it is
  // refreshed before use.
  expireTime_ = P::getFloatValueInDict(saved, "expires_in", 0);
}

std::optional<std::string> ZPWXOauth::getAesKey() { return providerSetting("weixinOauthCacheKey"); }

std::optional<std::string> ZPWXOauth::getSaveFilePath() {
  auto app = appContext();
  if (!app) return std::nullopt;
  return app->appInfo().dataPath + "/weixin_oauth";
}

std::optional<json> ZPWXOauth::getSaveDict() {
  json dict = json::object();
  // Pointers, so the loop can write just the texts that are set; a field without a value leaves no
  // key behind.
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"code", &code_}, {"openid", &openid_}, {"access_token", &accessToken_},
      {"refresh_token", &refreshToken_}, {"extra", &extra_}};
  for (const auto& [key, value] : texts)
    if (*value) dict[key] = **value;
  if (userInfo_) dict["userInfo"] = *userInfo_;
  dict["expires_in"] = expireTime_;  // the absolute expiry, not a duration
  return dict;
}

json ZPWXOauth::getOauthInfo() const {
  json out = json::object();
  // Set by a code exchange and not saved, so after a restart the answer is built from the restored
  // fields in the other branch.
  if (authResult_) {
    out["authResult"] = *authResult_;
  } else {
    json result = {{"access_token", accessToken_.value_or("")}};
    // Pages get the seconds left, not the stored moment: an expiry of 1700007200 read at
    // 1700000000 gives 7200. An expiry never set is left out, as the subtraction would yield a
    // huge negative number.
    if (expireTime_ != 0) result["expires_in"] = expireTime_ - Clock::timeIntervalSince1970();
    result["openid"] = openid_.value_or("");
    result["refresh_token"] = refreshToken_.value_or("");
    result["scope"] = mscope();
    out["authResult"] = std::move(result);
  }
  if (extra_) out["extra"] = *extra_;
  if (userInfo_) out["userInfo"] = *userInfo_;
  return out;
}

// ---- options -----------------------------------------------------------------------------

std::optional<std::string> ZPWXOauth::takeScopeAndState(const std::optional<json>& options) {
  auto scope = textIn(options, "scope");
  setMscope(scope && !scope->empty() ? *scope : kDefaultScope);
  return textIn(options, "state");
}

void ZPWXOauth::adoptAppOptions(const std::optional<json>& options) {
  auto appId = textIn(options, "appid");
  auto secret = textIn(options, "appsecret");
  auto link = textIn(options, "universalLink");
  // Options override one by one and the current values fill the gaps: a page giving only "appid"
  // keeps the configured secret and link. If one of the three is still missing, nothing changes,
  // not even the app id given. With all three already known, a call without options registers the
  // same values again.
  if (!appId) appId = appId_;
  if (!secret) secret = appSecret_;
  if (!link) link = wxUniversalLink_;
  if (!appId || !secret || !link) return;
  appId_ = appId;
  appSecret_ = secret;
  wxUniversalLink_ = link;
  registerWithKit();
}

// ---- actions -----------------------------------------------------------------------------

bool ZPWXOauth::authorize(const std::string& callbackId, const std::optional<json>& withParams) {
  auto state = takeScopeAndState(withParams);
  // Comes before the app id check, so an app id from the options is enough for a provider
  // configured without one.
  adoptAppOptions(withParams);
  if (!appId_) {
    toErrorCallback(callbackId, -1);
  } else if (!MessagingKit::isAppInstalled()) {
    toErrorCallback(callbackId, -1002);
  } else {
    // Must be set before the request is sent, since sendAuthRequest takes the state from it.
    extra_ = state;
    authorizeCallbackId_ = callbackId;
    sendAuthRequest();
  }
  // True on the error paths as well: the page has been answered through its callback.
  return true;
}

void ZPWXOauth::login(const std::string& callbackId, const std::optional<json>& withParams) {
  auto state = takeScopeAndState(withParams);
  callbackId_ = callbackId;
  if (!appId_) return executeJSErrorCallback(-1);
  adoptAppOptions(withParams);
  extra_ = state;
  // Without a token a full authorisation follows, and the callback id waits in callbackId_ for
  // onResp. A token still valid is answered from memory without a request.
  if (!hasAccessToken()) return sendAuthRequest();
  if (accessTokenIsValid()) return answerLogin();
  refreshThen([weak = weakAs<ZPWXOauth>()](std::optional<NSError> error) {
    auto self = weak.lock();
    if (!self) return;
    // A failed refresh is not reported to the page; it leads to a new authorisation under the same
    // callback id.
    if (error) return self->sendAuthRequest();
    self->answerLogin();
  });
}

void ZPWXOauth::getUserInfo(const std::string& callbackId) {
  callbackId_ = callbackId;
  // Asking for user information never starts an authorisation, so a missing token is an error
  // here, and so is a failed refresh below.
  if (!hasAccessToken()) return executeJSErrorCallback(-1001);
  // The information is requested anew even when userInfo_ already holds an earlier answer.
  if (accessTokenIsValid()) return requestUserInfo();
  refreshThen([weak = weakAs<ZPWXOauth>()](std::optional<NSError> error) {
    auto self = weak.lock();
    if (!self) return;
    if (error) return self->answerInnerError(self->callbackId_, error->code, error->localizedDescription());
    self->requestUserInfo();
  });
}

void ZPWXOauth::logout(const std::string& callbackId) {
  callbackId_ = callbackId;
  // Comes first, so that a request in progress cannot store its tokens after the fields are
  // cleared.
  api()->cancelPreConn();
  for (auto* field : {&code_, &openid_, &accessToken_, &refreshToken_, &extra_}) field->reset();
  userInfo_.reset();
  authResult_.reset();
  answerLogin();
  // Marks the cache for saving, so the cleared state replaces the stored tokens, which would
  // otherwise be restored at the next start.
  setNeedToSaveFile(true);
}

// ---- the account API ---------------------------------------------------------------------

bool ZPWXOauth::accessTokenIsValid() const { return Clock::timeIntervalSince1970() < expireTime_; }

std::shared_ptr<ZPWXAPI> ZPWXOauth::api() {
  if (!api_) api_ = std::make_shared<ZPWXAPI>();
  // Set again at each use, because adoptAppOptions may have changed the app id and secret since
  // the object was made.
  api_->setAppId(appId_.value_or(""));
  api_->setAppSecret(appSecret_.value_or(""));
  api_->setBaseURL(apiBaseURL_);
  return api_;
}

void ZPWXOauth::storeTokens(const json& answer) {
  if (auto token = P::stringValueOrNone(P::member(answer, "access_token"))) accessToken_ = token;
  // The answer gives a duration and the field keeps a moment: 7200 received at 1700000000 is
  // stored as 1700007200. A missing duration counts as 0, so the token is due for a refresh at
  // once.
  expireTime_ = Clock::timeIntervalSince1970() + static_cast<double>(P::getIntValueInDict(answer, "expires_in", 0));
  if (auto openid = P::stringValueOrNone(P::member(answer, "openid"))) openid_ = openid;
  // An answer without this key keeps the earlier refresh token; the access token and the open id
  // are kept in the same way.
  if (auto token = P::stringValueOrNone(P::member(answer, "refresh_token"))) refreshToken_ = token;
}

void ZPWXOauth::refreshThen(std::function<void(std::optional<NSError>)> done) {
  api()->reqAccessTokenWithRefreshToken(
      refreshToken_.value_or(""), [weak = weakAs<ZPWXOauth>(), done = std::move(done)](auto answer, auto error) {
        auto self = weak.lock();
        if (!self) return;
        if (answer) {
          // Stored before done runs, since done may go on to use the new access token.
          self->storeTokens(*answer);
          self->setNeedToSaveFile(true);
        }
        done(answer ? std::nullopt : std::optional<NSError>(error.value_or(NSError::make("ZPWXAPI", -1))));
      });
}

void ZPWXOauth::requestUserInfo() {
  api()->reqUserInfoWithAccessToken(
      accessToken_.value_or(""), openid_.value_or(""), [weak = weakAs<ZPWXOauth>()](auto answer, auto error) {
        auto self = weak.lock();
        if (!self) return;
        if (!answer) {
          const NSError failure = error.value_or(NSError::make("ZPWXAPI", -1));
          // The callback id is looked up when the answer arrives, not when the request is sent.
          return self->answerInnerError(self->callbackId_, failure.code, failure.localizedDescription());
        }
        // Stored before answering, because getOauthInfo puts it into the answer.
        self->userInfo_ = std::move(*answer);
        self->answerLogin();
        self->setNeedToSaveFile(true);
      });
}

void ZPWXOauth::exchangeCode(const std::string& code) {
  api()->reqAccessTokenWithCode(code, [weak = weakAs<ZPWXOauth>()](auto answer, auto error) {
    auto self = weak.lock();
    if (!self) return;
    if (!answer) {
      if (self->callbackId_) self->toErrorCallback(*self->callbackId_, error.value_or(NSError::make("ZPWXAPI", -1)));
      self->callbackId_.reset();
      return;
    }
    // The tokens are read before the next line moves the answer away. That line keeps the whole
    // answer, which getOauthInfo then returns as "authResult".
    self->storeTokens(*answer);
    self->authResult_ = std::move(*answer);
    self->answerLogin();
    self->setNeedToSaveFile(true);
  });
}

// ---- answers -----------------------------------------------------------------------------

void ZPWXOauth::answerLogin() {
  if (callbackId_) toSucessCallback(*callbackId_, getOauthInfo());
  callbackId_.reset();
}

// For the provider's own codes, whose message errorMsgWithCode supplies; codes from the kit and
// the account API go through answerInnerError with their own text.
void ZPWXOauth::executeJSErrorCallback(int64_t code) {
  if (callbackId_) toErrorCallback(*callbackId_, code, errorMsgWithCode(code));
  callbackId_.reset();
}

// Takes the field itself by reference, so that clearing it here forgets the waiting call. An empty
// field is left unanswered, which lets onResp pass both of its fields.
void ZPWXOauth::answerInnerError(std::optional<std::string>& callbackId, int64_t code, const std::string& message) {
  if (callbackId) toErrorCallback(*callbackId, ZPInnerCode{code}, message);
  callbackId.reset();
}

// ---- the messaging app -------------------------------------------------------------------

void ZPWXOauth::sendAuthRequest() {
  sentStateIsOurs_ = !extra_ || extra_->empty();
  // A page state "abc" is sent as it is; a missing or empty one is replaced by 32 random digits.
  // If the generator fails, sentState_ stays none and the request still goes out with an empty
  // state, but onResp then ignores its answer.
  sentState_ = sentStateIsOurs_ ? randomState() : extra_;
  MessagingAuthReq request;
  request.scope = mscope();
  request.state = sentState_.value_or("");
  if (MessagingKit::isAppInstalled()) {
    // Takes the handler's place again before sending, so that the answer coming through the
    // mediator reaches this provider.
    VNZelityHandleMediator::sharedMediator().setVnzelity_wxHandler(selfAs<ZPWXOauth>());
    MessagingKit::sendReq(request, nullptr);
  } else {
    // Without the app the kit gets this object as its delegate directly, so the mediator is not
    // involved.
    MessagingKit::sendAuthReq(request, rootViewController(), selfAs<ZPWXOauth>(), nullptr);
  }
}

bool ZPWXOauth::vnzelity_handleOpenURL(const std::string& url) { return MessagingKit::handleOpenURL(url, *this); }

bool ZPWXOauth::vnzelity_handleOpenUniversalLink(const NSUserActivity& userActivity) {
  return MessagingKit::handleOpenUniversalLink(userActivity, *this);
}

void ZPWXOauth::onReq(const MessagingBaseReq& req) {
  if (auto* launch = dynamic_cast<const MessagingLaunchFromAppReq*>(&req))
    VNZelityHandleMediator::setLaunchFromWXReq(launch->messageExt);
}

void ZPWXOauth::onResp(const MessagingBaseResp& resp) {
  // Answers from a launched mini program carry no login state, so they are dealt with before the
  // state check; the message is passed on only for code 0.
  if (auto* launch = dynamic_cast<const MessagingLaunchMiniProgramResp*>(&resp)) {
    if (launch->errCode == 0) VNZelityHandleMediator::setLaunchFromWXReq(launch->extMsg);
    return;
  }
  auto* auth = dynamic_cast<const MessagingAuthResp*>(&resp);
  if (!auth) return;
  // Any app may open our URL scheme: only the answer carrying the state we sent counts, once.
  if (!sentState_ || auth->state != *sentState_) return;
  // Cleared before the result is looked at, so a repeated answer with the same state is dropped
  // after failures too.
  sentState_.reset();
  if (auth->errCode != 0) {
    // One request can serve an authorize and a login call that are both waiting, so the failure
    // goes to each field that is set.
    answerInnerError(authorizeCallbackId_, auth->errCode, auth->errStr);
    answerInnerError(callbackId_, auth->errCode, auth->errStr);
    return;
  }
  code_ = auth->code;
  // An authorize call gets the code itself, and the page does the rest.
  if (authorizeCallbackId_) {
    toSucessCallback(*authorizeCallbackId_, {{"country", auth->country},
                                             {"lang", auth->lang},
                                             {"code", auth->code},
                                             {"state", sentStateIsOurs_ ? std::string() : auth->state},
                                             {"scope", mscope()}});
    authorizeCallbackId_.reset();
  }
  // Only a waiting login spends the code on tokens; after authorize alone the stored tokens stay
  // as they were.
  if (callbackId_) exchangeCode(auth->code);
}

void registerZPWXOauth(ClassTable& table) { table.add<ZPWXOauth>("ZPWXOauth", "ZPOauth"); }
