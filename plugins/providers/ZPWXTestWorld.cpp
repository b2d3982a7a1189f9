/*
 * Serves canned JSON over HTTPS on the loopback address and writes app bundles whose settings
 * point the login provider there. A test scripts answers while server threads read them and log
 * requests, so both sides share the maps and log under one mutex. The bundle writers layer the
 * caller's JSON over defaults, and the OAuth one needs a running API because it stores that
 * server's port.
 */
#include "plugins/providers/ZPWXTestWorld.h"

#include <filesystem>
#include <fstream>

#include <httplib.h>

ZPWXTestAccountAPI::ZPWXTestAccountAPI(const std::string& folder) : certificate_(folder) {
  answers_["sns/oauth2/access_token"] = {{"access_token", "AT1"}, {"expires_in", 7200}, {"refresh_token", "RT1"},
                                         {"openid", "O1"}, {"scope", "snsapi_userinfo"}};
  answers_["sns/oauth2/refresh_token"] = {
      {"access_token", "AT2"}, {"expires_in", 7200}, {"refresh_token", "RT2"}, {"openid", "O1"}};
  answers_["sns/userinfo"] = {{"openid", "O1"}, {"nickname", "Ada"}};
  auto ssl = std::make_unique<httplib::SSLServer>(certificate_.certificatePath().c_str(), certificate_.keyPath().c_str());
  for (const char* path : {"sns/oauth2/access_token", "sns/oauth2/refresh_token", "sns/userinfo"}) {
    ssl->Get(std::string("/") + path, [this, path = std::string(path)](const httplib::Request& req, httplib::Response& res) {
      // The body and slow flag are copied under the lock, which is released before sending;
      // holding it through a drip would block answer() and log() for a second per byte.
      std::unique_lock lock(mutex_);
      log_.push_back(req.target);
      const std::string body = answers_[path].dump();
      const bool slow = slow_.count(path) > 0;
      lock.unlock();
      if (slow) server_->drip(res, body, "application/json");
      else res.set_content(body, "application/json");
    });
  }
  server_ = std::make_unique<LoopbackHTTPServer>(std::move(ssl));
  server_->start();
}

// Stopping here matters because the mutex, answers and log are declared after server_ and so are
// destroyed before it, while handlers use them.
ZPWXTestAccountAPI::~ZPWXTestAccountAPI() { server_->stop(); }

std::string ZPWXTestAccountAPI::baseURL() const { return "https://127.0.0.1:" + std::to_string(server_->port()) + "/"; }

void ZPWXTestAccountAPI::answer(const std::string& path, nlohmann::json body) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(body);
}

void ZPWXTestAccountAPI::answerSlowly(const std::string& path, nlohmann::json body) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(body);
  // Nothing erases this mark, so a later answer() on the path changes the body but still drips.
  slow_.insert(path);
}

std::vector<std::string> ZPWXTestAccountAPI::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::string writeProviderBundle(const std::string& folder, const std::string& features,
                                const nlohmann::json& infoPlist, const nlohmann::json& settings) {
  const std::string bundle = folder + "/bundle";
  std::filesystem::create_directories(bundle + "/www");
  std::ofstream(bundle + "/app.json") << R"({"id": "OauthTest"})";
  // Written as raw text because nlohmann::json would sort the keys and lose their order.
  std::ofstream(bundle + "/features.json") << features;
  nlohmann::json info = {
      {"weixin", {{"appid", "A"}, {"appSecret", "S"}, {"UniversalLinks", "https://vexo.dev/t/"}}},
      {"CFBundleURLTypes",
       {{{"CFBundleURLName", "weixin"}, {"CFBundleURLSchemes", {"A"}}},
        {{"CFBundleURLName", "alixpay"}, {"CFBundleURLSchemes", {kTestPayScheme}}}}}};
  // Merge patch joins objects by key, drops keys set to null and replaces arrays whole: {"weixin":
  // {"appSecret": null}} keeps the appid, but a new CFBundleURLTypes replaces both entries.
  info.merge_patch(infoPlist);
  std::ofstream(bundle + "/Info.json") << info.dump();
  std::ofstream(bundle + "/settings.json") << settings.dump();
  return bundle;
}

std::string writeOauthBundle(const std::string& folder, const ZPWXTestAccountAPI& api, const nlohmann::json& infoPlist,
                             const nlohmann::json& settings) {
  nlohmann::json s = {
      {"weixinApiBaseURL", api.baseURL()}, {"weixinApiCAFile", api.caFile()}, {"weixinOauthCacheKey", kTestCacheKey}};
  s.merge_patch(settings);
  return writeProviderBundle(folder, R"({"OAuth": {"class": "ZPOauthManager", "extends": {"weixin": "ZPWXOauth"}}})",
                             infoPlist, s);
}
