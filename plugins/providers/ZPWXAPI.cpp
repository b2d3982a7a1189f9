/*
 * Builds the account API's GET requests, runs them one at a time and passes each outcome to its
 * caller's block. A public call forms the path and query, reqWithURL replaces the request in
 * progress, and the Request collects the body and reports once the connection ends. Reports hop to
 * the main thread and go through finish, which lets only the current request answer. The object
 * must be held by a shared_ptr, because requests reach it through weak_from_this.
 */
#include "plugins/providers/ZPWXAPI.h"

#include <mutex>
#include <utility>
#include <vector>

#include <strings.h>

#include "platform/core/net/JLNetConnection.h"
#include "platform/core/net/JLNetConnectionDelegate.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/SystemLog.h"
#include "plugins/providers/ZPProviderSettings.h"

namespace {
// Account answers are a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxAnswerBytes = 1 << 20;

using Query = std::vector<std::pair<std::string, std::string>>;

// Every value is escaped, so a "&" or "#" in a page's app id or secret cannot add or
// override parameters.
std::string accountPath(const std::string& path, const Query& query) {
  // The first parameter is joined with "?" and the later ones with "&", as in
  // "sns/userinfo?access_token=T&openid=O&lang=zh-CN". Names go in unescaped, so they must stay
  // plain literals.
  std::string url = path;
  char separator = '?';
  for (const auto& [name, value] : query) {
    url += separator + name + "=" + NSStringEncoding::stringByAddingPercentEncoding(value, "");
    separator = '&';
  }
  return url;
}

NSError apiError() { return NSError::make("ZPWXAPI", -1); }
}  // namespace

// One GET: collects the body on the connection's thread and hands the result to the main
// queue. Lives while its connection runs.
class ZPWXAPI::Request : public JLNetConnectionDelegate, public std::enable_shared_from_this<Request> {
 public:
  Request(std::weak_ptr<ZPWXAPI> owner, ResultBlock block) : result(std::move(block)), owner_(std::move(owner)) {}

  void start(const std::string& url) {
    connection_ = std::make_shared<JLNetConnection>();
    connection_->setURL(url);
    connection_->setCAFile(providerSetting("weixinApiCAFile"));
    // The request owns the connection, so it passes itself weakly to avoid an ownership cycle.
    // What keeps it alive meanwhile is the owner's current_.
    connection_->setDelegate(weak_from_this());
    connection_->start();
  }
  void cancel() {
    if (connection_) connection_->abort();
  }
  // Ends an unsent request through the same report and finish path as a sent one.
  void refuse() { report(std::nullopt, apiError()); }

  // ---- the connection's thread ----
  void netConnection(JLNetConnection&, const NSHTTPURLResponse&) override {}
  void netConnection(JLNetConnection& connection, const std::vector<uint8_t>& data) override {
    std::lock_guard lock(mutex_);
    // Checked before appending, so the buffer never grows past 1,048,576 bytes; a body of exactly
    // that size still passes.
    if (bytes_.size() + data.size() > kMaxAnswerBytes) {
      tooLarge_ = true;
      connection.abort();
      report(std::nullopt, NSError::make("ZPWXAPI", -1, "the answer is too large"));
      return;
    }
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  void netConnectionFinished(JLNetConnection&) override {
    std::lock_guard lock(mutex_);
    // The oversized answer was reported already, and the bytes kept are only a part of it.
    if (tooLarge_) return;
    // The last argument turns exceptions off: malformed text, an empty body included, comes back
    // as a discarded value.
    auto answer = nlohmann::json::parse(bytes_.begin(), bytes_.end(), nullptr, false);
    if (answer.is_discarded())
      return report(std::nullopt, NSError::make("NSCocoaErrorDomain", 3840,
                                                "The data couldn't be read because it isn't in the correct format."));
    // The mere presence of "errcode" makes the answer a failure, whatever its value.
    if (!answer.is_object() || answer.contains("errcode")) return report(std::nullopt, apiError());
    report(std::move(answer), std::nullopt);
  }
  void netConnection(JLNetConnection&, const NSError& didFailWithError) override {
    report(std::nullopt, didFailWithError);
  }

  ResultBlock result;  // main thread only

 private:
  void report(std::optional<nlohmann::json> answer, std::optional<NSError> error) {
    // The queued block holds the request strongly, so it outlives a reset of current_, but the
    // owner only weakly: once the owner is gone the result is dropped.
    QLRCore::runInMainThread([self = shared_from_this(), answer = std::move(answer), error = std::move(error)] {
      if (auto owner = self->owner_.lock()) owner->finish(self, answer, error);
    });
  }

  std::weak_ptr<ZPWXAPI> owner_;
  std::shared_ptr<JLNetConnection> connection_;  // set before the connection starts
  std::mutex mutex_;
  std::vector<uint8_t> bytes_;  // guarded by mutex_
  bool tooLarge_ = false;       // guarded by mutex_
};

ZPWXAPI::~ZPWXAPI() { cancelPreConn(); }

void ZPWXAPI::reqAccessTokenWithCode(const std::string& code, ResultBlock result) {
  VEXO_DCHECK_MAIN_THREAD();
  reqWithURL(accountPath("sns/oauth2/access_token", {{"appid", appId_},
                                                     {"secret", appSecret_},
                                                     {"code", code},
                                                     {"grant_type", "authorization_code"}}),
             std::move(result));
}

void ZPWXAPI::reqAccessTokenWithRefreshToken(const std::string& refreshToken, ResultBlock result) {
  VEXO_DCHECK_MAIN_THREAD();
  reqWithURL(accountPath("sns/oauth2/refresh_token",
                         {{"appid", appId_}, {"refresh_token", refreshToken}, {"grant_type", "refresh_token"}}),
             std::move(result));
}

void ZPWXAPI::reqUserInfoWithAccessToken(const std::string& accessToken, const std::string& withOpenId,
                                         ResultBlock result) {
  VEXO_DCHECK_MAIN_THREAD();
  reqWithURL(accountPath("sns/userinfo", {{"access_token", accessToken}, {"openid", withOpenId}, {"lang", "zh-CN"}}),
             std::move(result));
}

// Clearing current_ is what silences the old request: a report already queued no longer matches in
// finish, even when the abort came too late to stop it.
void ZPWXAPI::cancelPreConn() {
  if (current_) current_->cancel();
  current_.reset();
}

void ZPWXAPI::reqWithURL(const std::string& pathAndQuery, ResultBlock result) {
  cancelPreConn();
  // Stored before it is refused or started, since finish accepts only the request that current_
  // holds.
  current_ = std::make_shared<Request>(weak_from_this(), std::move(result));
  if (!baseURL_) return current_->refuse();
  current_->start(*baseURL_ + pathAndQuery);
}

std::optional<std::string> ZPWXAPI::baseURLFromSettings() {
  auto base = providerSetting("weixinApiBaseURL");
  if (!base) return std::nullopt;
  if (base->size() > 8 && strncasecmp(base->c_str(), "https://", 8) == 0) return base;
  SystemLog::write("login: refused the account API's base address (weixinApiBaseURL): it must be https://, "
                   "so the app secret and the tokens never travel in the clear; login requests are not sent");
  return std::nullopt;
}

void ZPWXAPI::finish(const std::shared_ptr<Request>& request, std::optional<nlohmann::json> answer,
                     std::optional<NSError> error) {
  VEXO_DCHECK_MAIN_THREAD();
  if (request != current_) return;  // cancelled or replaced meanwhile
  // Cleared before the block runs, because the block may start the next request, as a token
  // refresh followed by a user information request does. Clearing it afterwards would drop that
  // new request.
  current_.reset();
  auto result = std::move(request->result);
  if (result) result(std::move(answer), std::move(error));
}
