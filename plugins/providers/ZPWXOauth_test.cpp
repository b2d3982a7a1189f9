/*
 * Drives the messaging app's login feature from page call to answer, through the engine, the
 * mediator, MessagingApp and an account API whose requests are logged. A test usually calls start,
 * then getServices, then the action it checks, and compares three things: the answers to the page,
 * the requests the messaging app saw and the URLs the account API saw. Token expiry is reached by
 * advancing Clock, and saving by sending the application to the background. The messaging app, the
 * kit, the mediator and the log are shared by the whole process, so the fixture resets them around
 * its tests.
 */
#include "plugins/providers/ZPWXOauth.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/VNAESCrypt.h"
#include "platform/core/engine/VNZelityHandleMediator.h"
#include "platform/device/MessagingApp.h"
#include "platform/device/URLOpener.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/kits/messaging/MessagingKit.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "plugins/providers/ProviderRegistration.h"
#include "plugins/providers/ZPWXTestWorld.h"

using nlohmann::json;

namespace {
class ZPWXOauthTest : public PluginEngineFixture {
 protected:
  // The engine is not started here: a test may first need to change the messaging app or the
  // bundle, as WithoutTheAppLoginUsesTheKitsOwnPage does with setInstalled(false).
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerProviderClasses(ClassTable::shared());
    MessagingApp::current().reset();
    MessagingKit::TEST_reset();
    VNZelityHandleMediator::TEST_reset();
    SystemLog::clear();
    // The system hands URLs that outside apps open to the core, as the app delegate does.
    UIApplication::sharedApplication();
    // A universal link travels as event 21 with a browsing activity, any other URL as event 5 with
    // empty options. ForgedCallbacksChangeNothing sends URLs down both branches.
    URLOpener::shared().setAppOpener([](const std::string& url, bool universal) {
      if (universal) QLRCore::handleSysEvent(21, std::any(NSUserActivity{"NSUserActivityTypeBrowsingWeb", url}));
      else QLRCore::handleSysEvent(5, std::any(OpenURLRequest{url, json::object()}));
    });
    // The default answer to an authorisation is code C1, which the expected code exchange
    // contains. Tests that need a cancellation, a delay or another code replace it with setAnswer.
    MessagingApp::current().setAnswer("auth", {{"code", "C1"}});
  }
  // The opener is process-wide and would outlive the test, so it is removed once the base has shut
  // down its part.
  void TearDown() override {
    PluginEngineFixture::TearDown();
    URLOpener::shared().setAppOpener(nullptr);
    MessagingApp::current().reset();
    MessagingKit::TEST_reset();
  }
  void start(const json& infoPlist = json::object()) {
    startEngine(writeOauthBundle(sandbox.path(), api, infoPlist));
  }
  // A call of page p1 to the login feature, run until idle; the answers it got since.
  std::vector<json> call(const std::string& action, const json& args) {
    // Clearing first means that the returned list holds just what arrived during this call.
    // Answers that need more time, such as those after a Clock::advance, have to be read from
    // answers() instead.
    clearAnswers();
    pageCall("OAuth", action, args);
    runUntilIdle();
    std::vector<json> out;
    for (const auto& a : answers()) out.push_back(json{{"cb", a.callbackId}, {"result", json::parse(a.resultJSON)}});
    return out;
  }
  // Arguments go in the order service id, callback id, options. The state S1 comes back to the
  // page as "extra".
  std::vector<json> login(const std::string& cb, const json& options = {{"state", "S1"}}) {
    return call("login", {"weixin", cb, options});
  }
  void background() {
    UIApplication::sharedApplication()->enterBackground();
    runUntilIdle();
  }
  std::string cacheFile() const { return app()->appInfo().dataPath + "/weixin_oauth"; }
  // Reverses the save step by step: read, decrypt with the test key, unarchive. A missing file, a
  // failed decryption and a failed unarchiving all give nullopt, so a test that must tell them
  // apart checks the file itself.
  std::optional<json> cache() const {
    auto bytes = readFileBytes(cacheFile());
    if (!bytes) return std::nullopt;
    auto archive = vn_AESDecryptWithKey(*bytes, kTestCacheKey);
    if (!archive) return std::nullopt;
    auto root = unarchiveObjectWithData(*archive);
    return root ? std::optional<json>(root.value()) : std::nullopt;
  }
  // at(0) throws on an empty list, so a call that was never answered fails the test instead of
  // reading past the end.
  static json message(const std::vector<json>& answers) { return answers.at(0)["result"]["message"]; }
  // Folds the status and message of a single answer into one text, such as 2 {"code":-1,...}, so
  // one comparison covers both. With no answer or several, the text lists them all, and the failed
  // comparison then shows what arrived.
  static std::string error(const std::vector<json>& answers) {
    if (answers.size() != 1) return "answers: " + json(answers).dump();
    const auto& r = answers[0]["result"];
    return std::to_string(r["status"].get<int>()) + " " + r["message"].dump();
  }
  size_t appRequests() const { return MessagingApp::current().requests().size(); }

  // Must stay declared before api, which takes the folder's path when it is constructed and is
  // destroyed before the folder goes.
  TempDir apiFolder;
  ZPWXTestAccountAPI api{apiFolder.path()};
};

TEST_F(ZPWXOauthTest, LoginGetsACodeFromTheAppAndExchangesIt) {
  start();
  // A login before getServices is refused with -3. This is why the other tests call getServices
  // first, and why a second page has to call it too.
  EXPECT_EQ(error(login("c0")), R"~(2 {"code":-3,"message":"Unknown error (-3)"})~");
  auto services = call("getServices", {"s"});
  EXPECT_EQ(message(services).dump(), R"([{"description":"WeChat","id":"weixin","nativeClient":true}])");
  // The requested scope and the reported one differ on purpose: snsapi_base reaches the messaging
  // app, while authResult carries the snsapi_userinfo of the account API's answer.
  auto answers = login("c1", {{"state", "S1"}, {"scope", "snsapi_base"}});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["cb"], "c1");
  EXPECT_EQ(message(answers).dump(),
            R"({"authResult":{"access_token":"AT1","expires_in":7200,"openid":"O1","refresh_token":"RT1",)"
            R"("scope":"snsapi_userinfo"},"extra":"S1"})");
  EXPECT_EQ(api.log(), std::vector<std::string>{kTestCodeExchange});
  ASSERT_EQ(appRequests(), 1u);
  EXPECT_EQ(MessagingApp::current().requests()[0].toJSON().dump(),
            R"({"appId":"A","kind":"auth","scope":"snsapi_base","state":"S1"})");
  EXPECT_TRUE(QLRCore::Instance()->isOauth_Pay_Share());

  // A valid token answers at once; nothing goes out.
  answers = login("c2");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(message(answers)["authResult"]["access_token"], "AT1");
  // The log and the request list grow over the whole test, so a count that is still 1 proves that
  // the second login sent nothing.
  EXPECT_EQ(api.log().size(), 1u);
  EXPECT_EQ(appRequests(), 1u);
}

TEST_F(ZPWXOauthTest, AnAnswerCarryingErrcodeIsAnError) {
  start();
  call("getServices", {"s"});
  // The presence of errcode decides, not its value: even 0 makes the exchange fail. The page sees
  // -1 and not the server's own number.
  api.answer("sns/oauth2/access_token", {{"errcode", 0}});
  EXPECT_EQ(error(login("c1")), R"(2 {"code":-1,"message":"ZPWXAPI error -1"})");
  // An answer that is valid JSON but no object fails in the same way. The first failure left no
  // token behind, so this login does reach the exchange again.
  api.answer("sns/oauth2/access_token", json::parse("[1]"));
  EXPECT_EQ(error(login("c2")), R"(2 {"code":-1,"message":"ZPWXAPI error -1"})");
}

TEST_F(ZPWXOauthTest, TheCacheIsSavedOnceInTheBackgroundAndRestoredByANewManager) {
  start();
  call("getServices", {"s"});
  login("c1");
  const double now = Clock::timeIntervalSince1970();
  // Logging in alone writes nothing; the file first appears when the application enters the
  // background.
  EXPECT_FALSE(std::filesystem::exists(cacheFile()));
  background();
  auto saved = cache();
  ASSERT_TRUE(saved) << "no readable cache";
  EXPECT_EQ(saved->value("access_token", ""), "AT1");
  EXPECT_EQ(saved->value("refresh_token", ""), "RT1");
  EXPECT_EQ(saved->value("openid", ""), "O1");
  EXPECT_EQ(saved->value("code", ""), "C1");
  EXPECT_EQ(saved->value("extra", ""), "S1");
  // The file holds the moment of expiry, not the lifetime: a token good for 7200 seconds is saved
  // as now + 7200, so it can still be judged after a restart. The page, in contrast, is told 7200.
  EXPECT_NEAR(saved->value("expires_in", 0.0), now + 7200, 1);
  struct stat first {};
  ASSERT_EQ(::stat(cacheFile().c_str(), &first), 0);
  // The file holds tokens, so only its owner may read or write it. The mask drops the file type
  // bits that stat returns in the same field.
  EXPECT_EQ(first.st_mode & 0777, 0600u);

  background();  // nothing changed since: not written again (a write renames a new file over)
  struct stat second {};
  ASSERT_EQ(::stat(cacheFile().c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);

  // Another page's manager restores the login at its first getServices.
  clearAnswers();
  // Calls go straight to the core here because the call helper speaks for page p1, and a page has
  // a manager of its own.
  QLRCore::Instance()->execPageCall({"p2", "OAuth", "getServices", json::array({"s2"}), false});
  QLRCore::Instance()->execPageCall({"p2", "OAuth", "login", json::array({"weixin", "c2", {{"state", "S1"}}}), false});
  runUntilIdle();
  ASSERT_EQ(answers().size(), 2u);
  EXPECT_EQ(json::parse(answers()[1].resultJSON)["message"]["authResult"]["access_token"], "AT1");
  // Still one exchange and one app request, so the AT1 given to p2 can only come from the saved
  // login.
  EXPECT_EQ(api.log().size(), 1u);
  EXPECT_EQ(appRequests(), 1u);
}

TEST_F(ZPWXOauthTest, ACacheThatDoesNotDecodeRestoresNothing) {
  start();
  for (const std::string content : {"not encrypted", ""}) {
    ASSERT_TRUE(writeFileAtomically(cacheFile(), content));
    // Restoring happens at a page's first getServices, so each content needs a fresh page. The
    // name comes from the length: "not encrypted" has 13 characters and gives p13, the empty file
    // gives p0.
    QLRCore::Instance()->execPageCall({"p" + std::to_string(content.size()), "OAuth", "getServices", json::array({"s"}), false});
    runUntilIdle();
  }
  clearAnswers();
  QLRCore::Instance()->execPageCall({"p0", "OAuth", "getUserInfo", json::array({"weixin", "u"}), false});
  runUntilIdle();
  ASSERT_EQ(answers().size(), 1u);
  // Code -1001 shows that p0 holds no login after reading the empty file.
  EXPECT_EQ(json::parse(answers()[0].resultJSON)["message"].dump(),
            R"({"code":-1001,"message":"Not logged in or logged out"})");
}

TEST_F(ZPWXOauthTest, AnExpiredTokenIsRefreshedFirst) {
  start();
  call("getServices", {"s"});
  login("c1");
  // The token lives 7200 seconds, so 7201 puts the clock one second past its end.
  Clock::advance(7201);
  auto answers = login("c2");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(message(answers)["authResult"]["access_token"], "AT1");  // the latest exchange's answer
  EXPECT_EQ(api.log().back(), "/sns/oauth2/refresh_token?appid=A&refresh_token=RT1&grant_type=refresh_token");
  // A refresh needs only the account API, so the messaging app is not asked a second time.
  EXPECT_EQ(appRequests(), 1u);
  background();
  // The refreshed token is what gets saved, although the login above was answered with AT1. The
  // answer to the page and the stored token are separate values.
  EXPECT_EQ(cache()->value("access_token", ""), "AT2");

  // A failed refresh starts a new authorisation.
  Clock::advance(7201);
  // With the refresh refused, login falls back to the messaging app: its requests go from 1 to 2,
  // and the last account call is a code exchange again.
  api.answer("sns/oauth2/refresh_token", {{"errcode", 40030}});
  answers = login("c3");
  EXPECT_EQ(appRequests(), 2u);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(api.log().back(), kTestCodeExchange);
}

TEST_F(ZPWXOauthTest, UserInformationAndLogout) {
  start();
  call("getServices", {"s"});
  EXPECT_EQ(error(call("getUserInfo", {"weixin", "u0"})), R"(2 {"code":-1001,"message":"Not logged in or logged out"})");
  login("c1");
  auto answers = call("getUserInfo", {"weixin", "u1"});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(message(answers)["userInfo"].dump(), R"({"nickname":"Ada","openid":"O1"})");
  EXPECT_EQ(api.log().back(), "/sns/userinfo?access_token=AT1&openid=O1&lang=zh-CN");

  // An expired token is refreshed before the user information; a failed refresh answers its error.
  Clock::advance(7201);
  // Here the refresh error goes straight to the page. Login would turn to the messaging app at
  // this point, but getUserInfo does not start an authorisation.
  api.answer("sns/oauth2/refresh_token", {{"errcode", 1}});
  EXPECT_EQ(error(call("getUserInfo", {"weixin", "u2"})), R"(2 {"code":-1,"message":"ZPWXAPI error -1"})");

  answers = call("logout", {"weixin", "l1"});
  ASSERT_EQ(answers.size(), 1u);
  const json result = message(answers);
  // After logout the page still gets an authResult, with empty texts for the tokens and expires_in
  // present, while userInfo and extra are gone altogether.
  EXPECT_EQ(result["authResult"]["access_token"], "");
  EXPECT_EQ(result["authResult"]["refresh_token"], "");
  EXPECT_TRUE(result["authResult"].contains("expires_in"));
  EXPECT_FALSE(result.contains("userInfo"));
  EXPECT_FALSE(result.contains("extra"));
  background();
  // Logging out counts as a change, so the background writes the file again. The archive lacks
  // access_token entirely, where the page was given an empty text.
  EXPECT_FALSE(cache()->contains("access_token"));
}

TEST_F(ZPWXOauthTest, AuthorizeAnswersTheCodeOrWhyNot) {
  start();
  call("getServices", {"s"});
  // lang and country come from the app's answer and state from the page. The options name no
  // scope, so snsapi_userinfo is used.
  MessagingApp::current().setAnswer("auth", {{"code", "C7"}, {"lang", "de"}, {"country", "DE"}});
  auto answers = call("authorize", {"weixin", "a1", {{"state", "st"}}});
  EXPECT_EQ(message(answers).dump(), R"({"code":"C7","country":"DE","lang":"de","scope":"snsapi_userinfo","state":"st"})");
  // authorize stops at the code: exchanging it is left to the page, and the account API hears
  // nothing.
  EXPECT_TRUE(api.log().empty());

  // Unlike account errors, the app's own code and text reach the page unchanged, both for
  // authorize and for login.
  MessagingApp::current().setAnswer("auth", {{"errCode", -2}, {"errStr", "user cancelled"}});
  EXPECT_EQ(error(call("authorize", {"weixin", "a2", json::object()})), R"(2 {"code":-2,"message":"user cancelled"})");
  EXPECT_EQ(error(login("c1")), R"(2 {"code":-2,"message":"user cancelled"})");

  // authorize needs the installed app and answers -1002 without it, whereas login can fall back to
  // the kit's own page.
  MessagingApp::current().setInstalled(false);
  EXPECT_EQ(error(call("authorize", {"weixin", "a3", json::object()})), R"(2 {"code":-1002,"message":"Client is not installed"})");
}

TEST_F(ZPWXOauthTest, WithoutTheAppLoginUsesTheKitsOwnPage) {
  MessagingApp::current().setInstalled(false);
  start();
  // Gives the kit's page a key window and a root controller to be shown on.
  auto window = std::make_shared<UIWindow>(CGRect{0, 0, 390, 844});
  window->setRootViewController(std::make_shared<UIViewController>());
  window->makeKeyAndVisible();
  EXPECT_EQ(message(call("getServices", {"s"}))[0]["nativeClient"], false);
  login("c1");
  Clock::advance(1);  // the page's transitions
  ASSERT_EQ(appRequests(), 1u);
  EXPECT_EQ(MessagingApp::current().requests()[0].toJSON()["authPage"], true);
  EXPECT_EQ(api.log(), std::vector<std::string>{kTestCodeExchange});
  // Read from answers() because the login may be answered only after the clock has moved; one
  // entry also shows that it was not answered twice.
  EXPECT_EQ(answers().size(), 1u);
}

TEST_F(ZPWXOauthTest, WithoutItsOwnAppIdLoginAnswersMinusOne) {
  start(json{{"weixin", nullptr}, {"CFBundleURLTypes", nullptr}});
  call("getServices", {"s"});
  // The page offers an id, a secret and a link, yet login is refused: page values can replace
  // configured ones but cannot stand in for a missing configuration. The app is never asked.
  EXPECT_EQ(error(login("c1", {{"appid", "X"}, {"appsecret", "Y"}, {"universalLink", "https://x.example/"}})),
            R"~(2 {"code":-1,"message":"Unknown error (-1)"})~");
  EXPECT_EQ(error(call("authorize", {"weixin", "a1", json::object()})), R"~(2 {"code":-1,"message":"Unknown error (-1)"})~");
  EXPECT_EQ(appRequests(), 0u);
}

TEST_F(ZPWXOauthTest, TheURLTypeGivesTheAppIdWhenTheDictionaryHasNone) {
  // Just the appid is taken out of the dictionary. The exchange then joins both sources: appid=B
  // from the URL type's scheme, and still secret=S.
  start(json{{"weixin", {{"appid", nullptr}}}, {"CFBundleURLTypes", {{{"CFBundleURLName", "WeiXin"}, {"CFBundleURLSchemes", {"B"}}}}}});
  call("getServices", {"s"});
  login("c1");
  EXPECT_EQ(api.log(), std::vector<std::string>{"/sns/oauth2/access_token?appid=B&secret=S&code=C1&grant_type=authorization_code"});
}

TEST_F(ZPWXOauthTest, PageValuesAreEscapedInTheAccountURLs) {
  start();
  call("getServices", {"s"});
  login("c1", {{"state", "S1"}, {"appid", "A&secret=evil#"}, {"appsecret", "S S"}, {"universalLink", "https://vexo.dev/t/"}});
  // The page's values stay values: no parameter is added or cut off.
  ASSERT_EQ(appRequests(), 1u);
  // The messaging app gets the id exactly as the page gave it; escaping belongs to the URL alone.
  // There & becomes %26, = becomes %3D, # becomes %23 and a space becomes %20, not a plus sign.
  EXPECT_EQ(MessagingApp::current().requests()[0].appId, "A&secret=evil#");
  EXPECT_EQ(api.log(), std::vector<std::string>{
                           "/sns/oauth2/access_token?appid=A%26secret%3Devil%23&secret=S%20S&code=C1&grant_type=authorization_code"});
}

TEST_F(ZPWXOauthTest, ForgedCallbacksChangeNothing) {
  start();
  call("getServices", {"s"});
  // hold keeps the app's answer back until release(), which leaves a window in which the login is
  // pending and other callbacks can arrive.
  MessagingApp::current().setAnswer("auth", {{"code", "C1"}, {"hold", true}});
  EXPECT_TRUE(login("c1").empty());  // the user is still in the messaging app
  auto* provider = dynamic_cast<ZPWXOauth*>(VNZelityHandleMediator::sharedMediator().vnzelity_wxHandler().get());
  ASSERT_TRUE(provider);
  // Each URL breaks one condition: X1 has the right state but a foreign scheme, X2 a wrong state,
  // X3 no state at all.
  const std::string forged[] = {"evil://auth?code=X1&state=S1&errCode=0", "A://auth?code=X2&state=other&errCode=0",
                                "A://auth?code=X3&errCode=0"};
  for (const auto& url : forged) URLOpener::shared().openOnApp(url, false);
  // The same for universal links: X4 has the right state on a foreign host, X5 the right host with
  // a wrong state.
  URLOpener::shared().openOnApp("https://evil.example/t/A/auth?code=X4&state=S1", true);
  URLOpener::shared().openOnApp("https://vexo.dev/t/A/auth?code=X5&state=other", true);
  runUntilIdle();
  EXPECT_TRUE(answers().empty());
  EXPECT_TRUE(api.log().empty());
  // Not even the code was stored, so a refused callback leaves no trace that a later step could
  // pick up.
  EXPECT_FALSE(provider->code().has_value());

  // The pending login has survived all five URLs and still accepts its own answer.
  MessagingApp::current().release();  // the genuine answer
  runUntilIdle();
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].callbackId, "c1");
  EXPECT_EQ(api.log(), std::vector<std::string>{kTestCodeExchange});
  EXPECT_EQ(provider->code(), "C1");
}

TEST_F(ZPWXOauthTest, NoLogLineHoldsASecretOrAToken) {
  start();
  call("getServices", {"s"});
  login("c1");
  call("getUserInfo", {"weixin", "u"});
  background();
  api.answer("sns/oauth2/access_token", {{"errcode", 1}});
  // The logout has to come before the second login: with a valid token, login would answer at
  // once, and the failing exchange and whatever it logs would not be covered.
  call("logout", {"weixin", "l"});
  login("c2");
  // Parameter names are searched for as well as values, so a logged account URL fails the test
  // whatever token it carries.
  for (const auto& line : SystemLog::lines())
    for (const char* secret : {"secret=", "AT1", "RT1", kTestCacheKey, "access_token="})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(ZPWXOauthTest, AnAccountAPIBaseOverPlainHTTPIsRefusedAtStartAndNothingIsSent) {
  LoopbackHTTPServer plain;
  std::mutex mutex;
  std::vector<std::string> targets;  // guarded by mutex
  // The server would hand out a usable token, so a request that did go out would show twice: in
  // targets and as a successful login. The handler runs on a server thread, hence the mutex.
  plain.server().Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    targets.push_back(req.target);
    res.set_content(R"({"access_token": "AT1", "expires_in": 7200})", "application/json");
  });
  plain.start();
  startEngine(writeOauthBundle(sandbox.path(), api, json::object(), {{"weixinApiBaseURL", plain.url("/")}}));
  call("getServices", {"s"});
  const auto log = SystemLog::lines();
  // Exactly one line may name the setting: the refusal is reported, but not repeated for later
  // use.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.find("weixinApiBaseURL") != std::string::npos; }),
            1);
  EXPECT_EQ(error(login("c1")), R"(2 {"code":-1,"message":"ZPWXAPI error -1"})");
  EXPECT_EQ(appRequests(), 1u) << "the messaging app was still asked";
  // Stopped before targets is read, so that no request can still be on its way.
  plain.stop();
  std::lock_guard lock(mutex);
  EXPECT_EQ(targets, std::vector<std::string>{});
}

TEST_F(ZPWXOauthTest, TheLatestProviderIsTheMediatorsHandlerAndLaunchMessagesAreKept) {
  start();
  call("getServices", {"s"});
  // Holding the first handler keeps its address in use, so the comparison below cannot be fooled
  // by a second provider placed at the same address.
  auto first = VNZelityHandleMediator::sharedMediator().vnzelity_wxHandler();
  QLRCore::Instance()->execPageCall({"p2", "OAuth", "getServices", json::array({"s2"}), false});
  EXPECT_NE(VNZelityHandleMediator::sharedMediator().vnzelity_wxHandler(), first);
  EXPECT_TRUE(MessagingApp::current().launchApp("from chat"));
  runUntilIdle();
  // The launch text is kept in the mediator's static state, not in the provider that received it.
  EXPECT_EQ(VNZelityHandleMediator::launchFromWXReq(), "from chat");
}
}  // namespace
