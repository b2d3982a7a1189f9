// The login feature end to end through page script on vexo-app: the simulated messaging app
// answers through URLs opened on the app (event 5, the core, the mediator, the kit, the
// provider, the page); the account API is a loopback HTTPS server in this process.
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/core/base/VNAESCrypt.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/TempDir.h"
#include "plugins/providers/ProviderTestPage.h"
#include "plugins/providers/ZPWXTestWorld.h"

using nlohmann::json;

namespace {
// Makes the input line that calls the login action for 'weixin'. The callback show(tag) prints the
// tag, then 1 for success or 2 for an error, then the answer as JSON, as in "first 1 {...}".
json login(const std::string& tag, const std::string& options = "{state: 'S1'}", const std::string& p = "p1") {
  return page("__vexoBridge.exec('OAuth', 'login', ['weixin', show('" + tag + "'), " + options + "]);", p);
}
json services(const std::string& p = "p1") {
  return page("__vexoBridge.exec('OAuth', 'getServices', [show('services')]);", p);
}
json messagingApp(json settings) { return {{"messagingApp", std::move(settings)}}; }

// Returns the requests of the index-th output line that has a "messagingApp" entry, counting from
// 0. Lines without the entry are not counted, because && stops before seen++. With too few such
// lines the result is null, so a comparison with an array fails.
json requestsLine(const std::vector<json>& out, size_t index) {
  size_t seen = 0;
  for (const auto& line : out)
    if (line.contains("messagingApp") && seen++ == index) return line["messagingApp"]["requests"];
  return nullptr;
}

class ZPOauthHostTest : public ::testing::Test {
 protected:
  // Runs the host over the test's one sandbox, so files written by a first run are there for a
  // second, while the providers have to be made again.
  std::vector<json> run(const std::vector<json>& lines, const json& settings = json::object()) {
    return runHostJSON(sandbox.path(), lines, writeOauthBundle(bundleFolder.path(), api, json::object(), settings));
  }
  std::string cacheFile() const { return sandbox.file("Library/apps/OauthTest/data/weixin_oauth"); }

  TempDir sandbox, bundleFolder, apiFolder;
  // Built from apiFolder's path, so it must stay declared after apiFolder: members are initialised
  // in the order of declaration.
  ZPWXTestAccountAPI api{apiFolder.path()};
};

// The "early" login comes before getServices has made the providers, hence its -3. The "again"
// login is answered from the token that "first" obtained.
TEST_F(ZPOauthHostTest, LoginThroughTheMessagingAppAndTheAccountAPI) {
  auto out = run({
      login("early", "{}"),
      services(),
      messagingApp({{"answers", {{"auth", {{"code", "C1"}}}}}}),
      login("first"),
      messagingApp({{"log", true}}),
      login("again"),
      messagingApp({{"log", true}}),
      page("console.log('checkbox ' + __vexoBridge.execSync('OAuth', 'getCheckBoxState', ['weixin']));"),
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 5u) << json(out).dump();
  EXPECT_EQ(lines[0], R"~(early 2 {"code":-3,"message":"Unknown error (-3)"})~");
  EXPECT_EQ(lines[1], R"(services 1 [{"description":"WeChat","id":"weixin","nativeClient":true}])");
  EXPECT_EQ(lines[2], R"(first 1 {"authResult":{"access_token":"AT1","expires_in":7200,"openid":"O1",)"
                      R"("refresh_token":"RT1","scope":"snsapi_userinfo"},"extra":"S1"})");
  EXPECT_EQ(lines[3].substr(0, 8), "again 1 ");
  // getCheckBoxState has no value for this provider, which reaches the page as undefined and not
  // as false.
  EXPECT_EQ(lines[4], "checkbox undefined");
  // One code exchange for two successful logins: the second did not ask the account API.
  EXPECT_EQ(api.log(), std::vector<std::string>{kTestCodeExchange});
  EXPECT_EQ(requestsLine(out, 0).dump(), R"([{"appId":"A","kind":"auth","scope":"snsapi_userinfo","state":"S1"}])");
  // The request log did not grow between the two readings, so "again" did not open the messaging
  // app either.
  EXPECT_EQ(requestsLine(out, 1), requestsLine(out, 0));
}

TEST_F(ZPOauthHostTest, AnAnswerWithErrcodeAnswersMinusOne) {
  // The answer carries an errcode of 0 and no token; the login must still end as an error.
  api.answer("sns/oauth2/access_token", {{"errcode", 0}});
  auto lines = console(run({services(), login("l")}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], R"(l 2 {"code":-1,"message":"ZPWXAPI error -1"})");
}

TEST_F(ZPOauthHostTest, TheCacheIsWrittenInTheBackgroundAndRestoredByANewPage) {
  const double before = static_cast<double>(std::time(nullptr));
  // Event 2 puts the app in the background, which is when changed login data is saved.
  run({services(), login("l"), {{"event", 2}}});
  auto bytes = readFileBytes(cacheFile());
  ASSERT_TRUE(bytes);
  auto archive = vn_AESDecryptWithKey(*bytes, kTestCacheKey);
  ASSERT_TRUE(archive);
  auto saved = unarchiveObjectWithData(*archive);
  ASSERT_TRUE(saved && saved.value().is_object());
  EXPECT_EQ(saved.value()["access_token"], "AT1");
  // The page is told a lifetime of 7200 seconds, but the file keeps the moment of expiry. If the
  // login happens at 1000, the saved value is about 8200; one second of slack on each side absorbs
  // rounding.
  EXPECT_GE(saved.value()["expires_in"].get<double>(), before + 7200 - 1);
  EXPECT_LE(saved.value()["expires_in"].get<double>(), static_cast<double>(std::time(nullptr)) + 7200 + 1);
  struct stat first {};
  ASSERT_EQ(::stat(cacheFile().c_str(), &first), 0);
  // The mask leaves the permission bits: reading and writing for the owner, nothing for others.
  EXPECT_EQ(first.st_mode & 0777, 0600u);

  // A new run (a new manager) restores the login at its first getServices: no request goes out.
  auto out = run({services("p2"), login("restored", "{state: 'S1'}", "p2"), {{"event", 2}}, {{"event", 3}}, {{"event", 2}},
                  messagingApp({{"log", true}})});
  auto lines = console(out, "p2");
  ASSERT_EQ(lines.size(), 2u);
  // "restored 1 " is 11 characters long, so the JSON starts at offset 11.
  EXPECT_EQ(json::parse(lines[1].substr(11))["authResult"]["access_token"], "AT1");
  // The single entry is the first run's code exchange; the restored login added none.
  EXPECT_EQ(api.log().size(), 1u);
  EXPECT_EQ(requestsLine(out, 0), json::array());
  struct stat second {};
  ASSERT_EQ(::stat(cacheFile().c_str(), &second), 0);
  // Replacing the file as a whole would normally give the path a new inode, so an unchanged number
  // shows that the two background events wrote nothing.
  EXPECT_EQ(second.st_ino, first.st_ino);  // nothing changed: never written again
}

// The clock moves 7201 seconds, one more than the token's 7200, so "l2" has to refresh and later
// calls use AT2. After the logout the user information is refused with -1001, and once the
// messaging app is gone authorize answers -1002.
TEST_F(ZPOauthHostTest, RefreshUserInformationLogoutAndAuthorize) {
  auto out = run({
      services(),
      login("l1"),
      {{"advance", 7201}},
      login("l2"),
      page("__vexoBridge.exec('OAuth', 'getUserInfo', ['weixin', show('info')]);"),
      page("__vexoBridge.exec('OAuth', 'logout', ['weixin', show('out')]);"),
      page("__vexoBridge.exec('OAuth', 'getUserInfo', ['weixin', show('info2')]);"),
      messagingApp({{"installed", false}}),
      page("__vexoBridge.exec('OAuth', 'authorize', ['weixin', show('auth'), {}]);"),
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 7u) << json(out).dump();
  // Entry 0 is the code exchange of "l1"; the refresh and the user information follow in order.
  EXPECT_EQ(api.log().at(1), "/sns/oauth2/refresh_token?appid=A&refresh_token=RT1&grant_type=refresh_token");
  EXPECT_EQ(api.log().at(2), "/sns/userinfo?access_token=AT2&openid=O1&lang=zh-CN");
  EXPECT_NE(lines[3].find(R"("userInfo":{"nickname":"Ada","openid":"O1"})"), std::string::npos) << lines[3];
  // The logout answer keeps the shape of a login result, with the token emptied and the expiry
  // still present.
  EXPECT_NE(lines[4].find(R"("access_token":"")"), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find(R"("expires_in":)"), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5], R"(info2 2 {"code":-1001,"message":"Not logged in or logged out"})");
  EXPECT_EQ(lines[6], R"(auth 2 {"code":-1002,"message":"Client is not installed"})");
}

// A logout that finds no provider is answered once, as the other actions answer it.
TEST_F(ZPOauthHostTest, ALogoutWithoutAKnownProviderAnswersMinusThree) {
  // The id goes into the script as raw text, so a caller adds its own quotes for a string and can
  // also pass a number or null.
  auto logout = [](const std::string& id, const std::string& tag) {
    return page("__vexoBridge.exec('OAuth', 'logout', [" + id + ", show('" + tag + "')]);");
  };
  auto lines = console(run({logout("'weixin'", "early"), services(), logout("'qq'", "unknown"), logout("42", "number"),
                            logout("null", "missing"), {{"advance", 1}}}));
  const std::string notFound = R"~( 2 {"code":-3,"message":"Unknown error (-3)"})~";
  // Comparing the whole list also proves that no logout was answered twice.
  EXPECT_EQ(lines, (std::vector<std::string>{"early" + notFound, R"(services 1 [{"description":"WeChat","id":"weixin","nativeClient":true}])",
                                             "unknown" + notFound, "number" + notFound, "missing" + notFound}));
}

TEST_F(ZPOauthHostTest, ForgedCallbacksChangeNothingAndTheWaitingLoginCompletes) {
  // "hold" keeps the genuine answer back while four forged ones arrive: a wrong scheme, a wrong
  // state, the app's link with a wrong state, and a foreign host with the right state. None may
  // end the waiting login or use it up.
  auto out = run({
      services(),
      messagingApp({{"answers", {{"auth", {{"code", "C1"}, {"hold", true}}}}}}),
      login("l"),
      {{"event", 5}, {"url", "evil://auth?code=X1&state=S1&errCode=0"}},
      {{"event", 5}, {"url", "A://auth?code=X2&state=other&errCode=0"}},
      {{"event", 21}, {"url", "https://vexo.dev/t/A/auth?code=X3&state=other"}},
      {{"event", 21}, {"url", "https://evil.example/t/A/auth?code=X4&state=S1"}},
      page("console.log('waiting');"),
      messagingApp({{"release", true}}),
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 3u) << json(out).dump();
  // Printed after the forged URLs and before any login line, so none of them had answered the
  // page.
  EXPECT_EQ(lines[1], "waiting");
  EXPECT_EQ(lines[2].substr(0, 4), "l 1 ");
  // Only the genuine code C1 was exchanged; X1 to X4 never reached the account API.
  EXPECT_EQ(api.log(), std::vector<std::string>{kTestCodeExchange});
  // Nothing the host logged holds the secret or a token.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.path())) {
    // The login cache is left out by name. The bundle with the settings lies in a separate folder,
    // so its own copy of the values is not searched.
    if (!entry.is_regular_file() || entry.path().filename() == "weixin_oauth") continue;
    auto bytes = readFileBytes(entry.path().string()).value_or(std::vector<uint8_t>{});
    const std::string text(bytes.begin(), bytes.end());
    for (const char* secret : {"secret=S", "AT1", "RT1", kTestCacheKey})
      EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
  }
}

TEST_F(ZPOauthHostTest, WithoutAPageStateOnlyTheAnswerToTheProvidersOwnRequestCounts) {
  // With no state from the page the provider makes its own. Forged answers with a missing, empty
  // or wrong state, and a forged cancellation, must all leave the login waiting until the held
  // answer is released.
  auto out = run({
      services(),
      messagingApp({{"answers", {{"auth", {{"code", "C1"}, {"hold", true}}}}}}),
      login("l", "{}"),
      // What any app on the phone can open: the app's scheme with a code of its choosing.
      {{"event", 5}, {"url", "A://auth?code=FORGED&errCode=0"}},
      {{"event", 5}, {"url", "A://auth?code=FORGED&state=&errCode=0"}},
      {{"event", 5}, {"url", "A://auth?code=FORGED&state=wrong&errCode=0"}},
      {{"event", 5}, {"url", "A://auth?errCode=-2&errStr=cancelled"}},
      page("console.log('waiting');"),
      messagingApp({{"log", true}}),
      messagingApp({{"release", true}}),
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 3u) << json(out).dump();
  EXPECT_EQ(lines[1], "waiting");
  ASSERT_EQ(lines[2].substr(0, 4), "l 1 ");
  EXPECT_FALSE(json::parse(lines[2].substr(4)).contains("extra"));  // the page gave no state
  EXPECT_EQ(api.log(), std::vector<std::string>{kTestCodeExchange});  // the genuine code alone
  const auto requests = requestsLine(out, 0);
  ASSERT_EQ(requests.size(), 1u);
  // The provider's own state is 32 characters long; the page's 'S1' in the other tests is sent as
  // it is.
  EXPECT_EQ(requests[0]["state"].get<std::string>().size(), 32u) << "the provider's own state went out";
}

TEST_F(ZPOauthHostTest, AnAccountAPIThatDripsEndsTheLoginWithTheNetworkError) {
  // A byte a second, some twenty in all, against a whole time of 2 s: far above what a
  // loopback answer needs, far below the drip.
  api.answerSlowly("sns/oauth2/access_token", {{"access_token", "AT9"}});
  // The limit covers the whole request, so bytes that keep trickling in do not extend it.
  auto lines = console(run({services(), login("l")}, {{"limits", {{"requestSeconds", 2}}}}));
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[1].substr(0, 4), "l 2 ") << lines[1];
  // This is the value of the platform's time-out error, NSURLErrorTimedOut. The login feature uses
  // the same number for "Not logged in", so the code alone does not tell the two apart.
  EXPECT_EQ(json::parse(lines[1].substr(4))["code"], -1001) << lines[1];
}

TEST_F(ZPOauthHostTest, AnAccountAPIBaseThatIsNotHttpsIsRefusedAndTheSecretNeverSent) {
  LoopbackHTTPServer plain;
  std::mutex mutex;
  // The server's handler runs on another thread than the test, hence the lock on both sides.
  std::vector<std::string> targets;  // guarded by mutex
  plain.server().Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    targets.push_back(req.target);
    // A usable token: had the request been sent, the login would succeed, so the error below can
    // only come from the refusal.
    res.set_content(R"({"access_token": "AT1", "expires_in": 7200})", "application/json");
  });
  plain.start();
  auto lines = console(run({services(), login("l")}, {{"weixinApiBaseURL", plain.url("/")}}));
  plain.stop();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], R"(l 2 {"code":-1,"message":"ZPWXAPI error -1"})");
  std::lock_guard lock(mutex);
  // Neither the plain server nor the HTTPS one saw a request, so there was no fallback to the
  // usual address.
  EXPECT_EQ(targets, std::vector<std::string>{});
  EXPECT_TRUE(api.log().empty());
}
}  // namespace
