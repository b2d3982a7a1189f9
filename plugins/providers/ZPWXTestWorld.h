#pragma once
// Test stand-ins around the messaging app's login provider: a loopback HTTPS account API
// (scripted answers, a log of every request target) with a certificate made for the run,
// and a bundle whose settings point the provider at it. The test's thread owns them;
// handlers run on the server's threads.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/LoopbackCertificate.h"
#include "platform/testing/LoopbackHTTPServer.h"

class ZPWXTestAccountAPI {
 public:
  // The certificate goes into `folder`.
  explicit ZPWXTestAccountAPI(const std::string& folder);
  ~ZPWXTestAccountAPI();

  std::string baseURL() const;  // "https://127.0.0.1:<port>/"
  const std::string& caFile() const { return certificate_.certificatePath(); }
  // The answer to requests on `path` ("sns/oauth2/access_token", "sns/oauth2/refresh_token",
  // "sns/userinfo") from now on.
  void answer(const std::string& path, nlohmann::json body);
  // The same, each answer sent one byte a second (LoopbackHTTPServer::drip).
  void answerSlowly(const std::string& path, nlohmann::json body);
  // Every request target ("/sns/...?..."), in order.
  std::vector<std::string> log() const;

 private:
  LoopbackCertificate certificate_;
  std::unique_ptr<LoopbackHTTPServer> server_;
  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json> answers_;  // guarded by mutex_
  std::set<std::string> slow_;                     // guarded by mutex_
  std::vector<std::string> log_;                   // guarded by mutex_
};

// A bundle in `folder` with `features` (the text of features.json, whose order counts), the
// messaging app configured ("weixin": app id "A", secret "S", universal link
// "https://vexo.dev/t/"; the URL types "weixin" and "alixpay", scheme "vxpaytest") and
// `settings`; `infoPlist` is merged over the information. Answers the bundle's path.
std::string writeProviderBundle(const std::string& folder, const std::string& features,
                                const nlohmann::json& infoPlist = nlohmann::json::object(),
                                const nlohmann::json& settings = nlohmann::json::object());

// writeProviderBundle with the login feature and the settings: the account API, its CA file, the cache key. `infoPlist` and `settings` are
// merged over those. Answers the bundle's path.
std::string writeOauthBundle(const std::string& folder, const ZPWXTestAccountAPI& api,
                             const nlohmann::json& infoPlist = nlohmann::json::object(),
                             const nlohmann::json& settings = nlohmann::json::object());

inline constexpr const char* kTestPayScheme = "vxpaytest";
// The account API request exchanging the messaging app's code "C1" for the bundle's app.
inline constexpr const char* kTestCodeExchange =
    "/sns/oauth2/access_token?appid=A&secret=S&code=C1&grant_type=authorization_code";
inline constexpr const char* kTestCacheKey = "vexoTestKey";  // 11 letters, as the provider's key is
