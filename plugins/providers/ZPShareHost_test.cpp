// The share feature and the share-this-app panel end to end through page script on
// vexo-app: the simulated messaging app takes the messages and answers through URLs opened
// on the app; the short-link service is a loopback server in this process.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "plugins/providers/ProviderTestPage.h"
#include "plugins/providers/ZPWXTestWorld.h"

using nlohmann::json;

namespace {
// Declares one provider only, so a page call naming another id, such as 'qq', finds none and is
// answered with 640018.
constexpr const char* kShareFeatures = R"({"Share": {"class": "ZPShareManager", "extends": {"weixin": "ZPWXShare"}}})";
// The description the panel gives an app named Demo. The name is part of the text, so it has to
// match the appName used in the panel test.
constexpr const char* kShortText = "\"Demo\"是个很赞的App，如果你有快跑引擎还能省流量秒装，快来体验吧!";

// The message is pasted into the script as it stands, so it is JavaScript source and not JSON:
// callers can pass unquoted keys, 'text', 42 or null. The tag names the callback, and the console
// line begins with it, as in "web 1 0" for status 1 and message 0.
json send(const std::string& message, const std::string& tag) {
  return page("__vexoBridge.exec('Share', 'send', [show('" + tag + "'), 'weixin', " + message + "]);");
}

// Gathers the values stored under the key, in output order. Tests take the first with at(0), which
// throws and fails the test when the host printed no such line.
std::vector<json> linesWith(const std::vector<json>& out, const char* key) {
  std::vector<json> found;
  for (const auto& line : out)
    if (line.contains(key)) found.push_back(line[key]);
  return found;
}

// Gives each test its own sandbox, bundle and short-link server. A test changes the server's
// answer or the bundle first and then calls run, which hands the whole command list to the host
// and returns its output lines.
class ZPShareHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs on a server thread while the test thread waits or checks, hence the mutex. The request
    // is recorded before it is answered, so a registration counts even when its answer never
    // arrives whole.
    shortLinks.server().Post("/sd/reg", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex);
      json fields = json::object();
      for (const auto& [name, value] : req.params) fields[name] = value;
      registrations.push_back(fields);
      const std::string body = answer;
      const bool slow = dripping;
      // Released before the answer is written: a dripped answer takes many seconds, and holding
      // the mutex that long would block the test's own look at the registrations.
      lock.unlock();
      if (slow) shortLinks.drip(res, body, "application/json");
      else res.set_content(body, "application/json");
    });
    // Started before the bundle is written, because the bundle's shortLinkServiceURL carries the
    // server's port.
    shortLinks.start();
    bundle = writeProviderBundle(bundleFolder.path(), kShareFeatures, json::object(),
                                 {{"shortLinkServiceURL", "http://127.0.0.1:" + std::to_string(shortLinks.port())}});
    std::filesystem::create_directories(bundle + "/QueloraApi.bundle");
    // Repeats as a property list the weixin mapping that kShareFeatures gives, so a changed class
    // name has to be changed in both places.
    std::ofstream(bundle + "/QueloraApi.bundle/feature.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>Share</key><dict>)"
           R"(<key>extend</key><dict><key>weixin</key><string>ZPWXShare</string></dict></dict></dict></plist>)";
    // A 40,000-byte thumbnail: a small JPEG padded after its end, as some cameras write.
    const std::string doc = sandbox.file("Library/apps/OauthTest/doc");
    std::filesystem::create_directories(doc);
    ASSERT_TRUE(VNTestMedia::writePicture(doc + "/t40k.jpg", 300, 200, "jpg"));
    auto bytes = readFileBytes(doc + "/t40k.jpg").value();
    // The padding only works if the picture is smaller than the target: with a larger one the
    // resize below would cut the JPEG short instead of adding zeros after it.
    ASSERT_LT(bytes.size(), 40000u);
    bytes.resize(40000, 0);
    std::ofstream(doc + "/t40k.jpg", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Stops the server before the members go. The mutex, registrations and answer are declared after
  // the server and so are destroyed before it, and a handler still running would use them.
  void TearDown() override { shortLinks.stop(); }
  // Reads the bundle path at the time of the call, so a test may rewrite the bundle after SetUp.
  std::vector<json> run(const std::vector<json>& lines) { return runHostJSON(sandbox.path(), lines, bundle); }
  std::string service() const { return "http://127.0.0.1:" + std::to_string(shortLinks.port()); }

  TempDir sandbox, bundleFolder;
  LoopbackHTTPServer shortLinks;
  std::string bundle;
  std::mutex mutex;
  std::vector<json> registrations;  // guarded by mutex
  // Set by a test before run, while no request can be in progress.
  std::string answer = R"({"surl": "http://s.x/q"})";
  bool dripping = false;  // guarded by mutex
};

// Each send is followed by an advance of 0.1 s, the delay of one queue step. The web page is
// therefore out before the mini program is queued, which fixes the order of the two logged
// requests.
TEST_F(ZPShareHostTest, AWebPageGoesToTheTimelineWithAThumbnailUnderTheLimit) {
  const std::string thumb = R"("thumbs": ["_doc/t40k.jpg"])";
  auto out = run({
      page("__vexoBridge.exec('Share', 'getServices', [show('services')]);"),
      send(R"({type: "none", title: "T", content: "C", href: "https://e.x/", )" + thumb +
               R"(, extra: {scene: "wxscenetimeline"}})",
           "web"),
      {{"advance", 0.1}},
      send(R"({type: "miniProgram", title: "M", )" + thumb +
               R"(, miniProgram: {id: "gh_1", path: "p/i", webUrl: "https://w.x/"}})",
           "mini"),
      {{"advance", 0.1}},
      {{"messagingApp", {{"log", true}}}},
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 3u) << json(out).dump();
  EXPECT_EQ(lines[0], R"(services 1 [{"authenticated":true,"description":"WeChat","id":"weixin","nativeClient":true}])");
  EXPECT_EQ(lines[1], "web 1 0");
  EXPECT_EQ(lines[2], "mini 1 0");
  const auto requests = linesWith(out, "messagingApp").at(0)["requests"];
  ASSERT_EQ(requests.size(), 2u);
  const auto& web = requests[0];
  EXPECT_EQ(web["kind"], "message");
  EXPECT_EQ(web["object"], "web");
  EXPECT_EQ(web["webpageUrl"], "https://e.x/");
  // The message's extra scene wxscenetimeline arrives as 1; a message from the panel, in a later
  // test, has scene 0.
  EXPECT_EQ(web["scene"], "1");
  EXPECT_EQ(web["bText"], "0");
  EXPECT_EQ(web["title"], "T");
  EXPECT_EQ(web["description"], "C");
  // The log gives sizes as text. The file is 40,000 bytes and the limit 32 x 1024 = 32,768, so the
  // provider has to make the thumbnail smaller; the check above zero rules out simply leaving it
  // out.
  const int thumbBytes = std::stoi(web["thumbBytes"].get<std::string>());
  EXPECT_GT(thumbBytes, 0);
  EXPECT_LE(thumbBytes, 32768);
  const auto& mini = requests[1];
  EXPECT_EQ(mini["object"], "miniProgram");
  // The same thumbnail takes another way for a mini program: it goes out as the large image with
  // all its 40,000 bytes, over the web page's limit, and the thumbnail field stays empty.
  EXPECT_EQ(mini["thumbBytes"], "0");
  EXPECT_EQ(mini["hdImageBytes"], "40000");
  EXPECT_EQ(mini["userName"], "gh_1");
  EXPECT_EQ(mini["webpageUrl"], "https://w.x/");
}

// Covers the calls that do not go through the send queue, so no clock advance is needed. The
// simulated app is told beforehand to answer a mini program launch with "back", and 'WEIXIN' shows
// that the provider is found whatever the case of its id.
TEST_F(ZPShareHostTest, AuthoriseLaunchAMiniProgramAndOpenACustomerServiceChat) {
  auto out = run({
      page("__vexoBridge.exec('Share', 'getServices', [show('s')]);"),
      page("__vexoBridge.exec('Share', 'authorize', [show('auth'), 'weixin']);"),
      {{"messagingApp", {{"answers", {{"miniProgram", {{"extMsg", "back"}}}}}}}},
      page("__vexoBridge.exec('Share', 'launchMiniProgram', [show('mini'), 'WEIXIN', {id: 'gh_1', path: 'p', type: 1}]);"),
      page("__vexoBridge.exec('Share', 'openCustomerServiceChat', [show('chat'), 'weixin', {corpid: 'c1', url: 'https://k.x/'}]);"),
      page("__vexoBridge.exec('Share', 'openCustomerServiceChat', [show('none'), 'weixin', {corpid: 'c1'}]);"),
      page("__vexoBridge.exec('Share', 'authorize', [show('bad'), 'weixin', {appid: 'B', universalLink: 'http://no.tls/'}]);"),
      page("__vexoBridge.exec('Share', 'send', [show('x'), 'qq', {}]);"),
      {{"messagingApp", {{"log", true}}}},
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 6u) << json(out).dump();
  EXPECT_EQ(lines[1], "auth 1 null");  // status 1 without a message
  EXPECT_EQ(lines[2], R"(mini 1 "back")");
  EXPECT_EQ(lines[3], R"(chat 1 "")");
  // Unlike the plain authorise above, this one brings its own appid and an http universalLink, and
  // it is refused with 640015.
  EXPECT_EQ(lines[4], R"(bad 2 {"code":640015})");
  EXPECT_EQ(lines[5], R"(x 2 {"code":640018})");
  const auto requests = linesWith(out, "messagingApp").at(0)["requests"];
  ASSERT_EQ(requests.size(), 2u);
  // Whole objects are compared as text, which also catches an extra field. That works because the
  // JSON library keeps object keys sorted; the numeric type 1 of the page is logged as the text
  // "1".
  EXPECT_EQ(requests[0].dump(), R"({"appId":"A","kind":"miniProgram","miniProgramType":"1","path":"p","userName":"gh_1"})");
  EXPECT_EQ(requests[1].dump(), R"({"appId":"A","corpid":"c1","kind":"customerService","url":"https://k.x/"})");
}

// A picture or thumbnail the page may not read, named any of the six ways, fails the send with
// the parameter error and nothing reaches the messaging app; one inside still goes out.
TEST_F(ZPShareHostTest, APictureOutsideTheReadRootsIsRefusedAndNothingIsSent) {
  TempDir work;
  const auto jpeg = VNTestMedia::blackPicture(20, 20, "jpg");
  // The outside file holds a real JPEG, so a refusal comes from where the file lies and not from
  // its content.
  OutsidePaths outside(work.path(), sandbox.path(), "p.jpg", std::string(jpeg.begin(), jpeg.end()));
  std::vector<json> lines = {page("__vexoBridge.exec('Share', 'getServices', [show('s')]);")};
  std::vector<std::string> expected = {R"(s 1 [{"authenticated":true,"description":"WeChat","id":"weixin","nativeClient":true}])"};
  int n = 0;
  for (const auto& path : outside.pagePaths()) {
    // Dumping the path as JSON quotes and escapes it into a valid script string. The number makes
    // the tags unique, as in picture0 and thumb0, so a failure shows which way of naming the file
    // was accepted.
    const std::string at = std::to_string(n++), quoted = json(path).dump();
    lines.push_back(send(R"({type: "image", pictures: [)" + quoted + "]}", "picture" + at));
    lines.push_back({{"advance", 0.1}});
    // The same path is tried again as the thumbnail of a web page, because pictures and thumbnails
    // reach the provider through different message fields.
    lines.push_back(send(R"({type: "none", href: "https://e.x/", thumbs: [)" + quoted + "]}", "thumb" + at));
    lines.push_back({{"advance", 0.1}});
    // Follows the order of the two sends above, since the console is compared as one ordered list.
    for (const char* kind : {"picture", "thumb"})
      expected.push_back(kind + at + R"( 2 {"code":-1,"message":"Parameter error"})");
  }
  // Without this good send an empty log would prove little: it would look the same if no picture
  // could be sent at all.
  lines.push_back(send(R"({type: "image", pictures: ["_doc/t40k.jpg"]})", "inside"));
  lines.push_back({{"advance", 0.1}});
  lines.push_back({{"messagingApp", {{"log", true}}}});
  expected.push_back("inside 1 0");
  auto out = run(lines);
  // Comparing the complete list makes a missing, doubled or additional answer fail, not just a
  // wrong one.
  EXPECT_EQ(console(out), expected) << json(out).dump();
  const auto requests = linesWith(out, "messagingApp").at(0)["requests"];
  ASSERT_EQ(requests.size(), 1u) << requests.dump();
  // The size of the padded file, so the picture from inside went out whole.
  EXPECT_EQ(requests[0]["imageBytes"], "40000");
}

// Messages that are no object get one answer, the parameter error, from either way of sharing.
TEST_F(ZPShareHostTest, AMessageThatIsNoObjectIsAnsweredOnceWithTheParameterError) {
  // Three values go through the provider's send and two through the system sheet, where null and
  // an argument left out altogether are separate cases. The advance of 1 s is ten queue steps
  // long, so a second answer given later would still be printed.
  auto out = run({
      page("__vexoBridge.exec('Share', 'getServices', [show('s')]);"),
      send("'text'", "text"),
      send("42", "number"),
      send("null", "null"),
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('systemNull'), null]);"),
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('systemMissing')]);"),
      {{"advance", 1}},
      {{"messagingApp", {{"log", true}}}},
  });
  auto lines = console(out);
  // One line for the services and one for each of the five bad messages; a message answered twice
  // would raise the count.
  ASSERT_EQ(lines.size(), 6u) << json(out).dump();
  for (size_t i = 1; i < lines.size(); ++i) {
    // The tag is taken from the line itself, so the loop checks the wording of each answer and
    // leaves the order of the answers open.
    const std::string tag = lines[i].substr(0, lines[i].find(' '));
    EXPECT_EQ(lines[i], tag + R"( 2 {"code":-1,"message":"Parameter error"})");
  }
  EXPECT_TRUE(linesWith(out, "messagingApp").at(0)["requests"].empty());
}

// Three panels open in one run. The first has no href and shares the service's default address;
// the second brings an href and is cancelled, yet registers a short link; the third again has no
// href and shares that short link, so the link outlives the panel that asked for it.
TEST_F(ZPShareHostTest, ThePanelSharesTheAppAndRegistersItsShortLink) {
  const json noHref = {{"sharePanel", {{"app", {{"appName", "Demo"}, {"appId", "A1"}}}}}};
  auto out = run({
      noHref,
      {{"tap", {{"title", "WeChat friends"}}}},
      {{"advance", 1}},
      {{"sharePanel", {{"app", {{"appName", "Demo"}, {"appId", "A1"}, {"href", "https://a.b/p?x=1"}}}}}},
      {{"tap", {{"title", "Cancel"}}}},
      {{"advance", 1}},
      noHref,
      {{"tap", {{"title", "WeChat friends"}}}},
      {{"advance", 1}},
      {{"messagingApp", {{"log", true}}}},
  });
  const auto requests = linesWith(out, "messagingApp").at(0)["requests"];
  ASSERT_EQ(requests.size(), 2u) << json(out).dump();
  const auto& first = requests[0];
  EXPECT_EQ(first["title"], "Demo");
  EXPECT_EQ(first["description"], kShortText);
  // Built from the service address and the appId alone, as no page address is known for the app
  // yet.
  EXPECT_EQ(first["webpageUrl"], service() + "/s/A1?__f=d3&__quickrun");
  EXPECT_EQ(first["scene"], "0");
  EXPECT_EQ(requests[1]["webpageUrl"], "http://s.x/q");  // the registered short link
  std::lock_guard lock(mutex);
  // Of the three panels only the one with an href registers.
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0]["appid"], "A1");
  EXPECT_EQ(registrations[0]["wap"], "https://a.b/p?x=1");
  // The server has already decoded the form once, so what is left is the encoding inside the
  // value. It keeps the page's own ? and = (%3F and %3D) from being read as part of quickrun.
  EXPECT_EQ(registrations[0]["quickrun"], "url=https%3A%2F%2Fa.b%2Fp%3Fx%3D1");
  EXPECT_FALSE(registrations[0]["deviceid"].get<std::string>().empty());
}

TEST_F(ZPShareHostTest, AShortLinkAnswerThatIsNoWebAddressIsIgnored) {
  // The raw string needs the ~ delimiter because the text contains a parenthesis followed by a
  // quote, which would end a plain one.
  answer = R"~({"surl": "javascript:alert(1)"})~";
  auto out = run({
      {{"sharePanel", {{"app", {{"appName", "Demo"}, {"appId", "A1"}, {"href", "https://a.b/p"}}}}}},
      {{"tap", {{"title", "WeChat friends"}}}},
      {{"advance", 1}},
      {{"messagingApp", {{"log", true}}}},
  });
  const auto requests = linesWith(out, "messagingApp").at(0)["requests"];
  ASSERT_EQ(requests.size(), 1u) << json(out).dump();
  // The message falls back to the href the panel was given, and the script address does not reach
  // the messaging app.
  EXPECT_EQ(requests[0]["webpageUrl"], "https://a.b/p");
}

TEST_F(ZPShareHostTest, AShortLinkServiceThatDripsEndsWithinTheWholeTimeAndChangesNothing) {
  {
    std::lock_guard lock(mutex);
    dripping = true;  // the answer's 24 bytes one a second, against a whole time of 2 s
  }
  // Writes the bundle again to add the time limit. At one byte a second the answer would need
  // about 24 s, and a limit on each read alone would not end it, since a byte arrives within every
  // 2 s.
  bundle = writeProviderBundle(bundleFolder.path(), kShareFeatures, json::object(),
                               {{"shortLinkServiceURL", service()}, {"limits", {{"requestSeconds", 2}}}});
  auto out = run({
      {{"sharePanel", {{"app", {{"appName", "Demo"}, {"appId", "A1"}, {"href", "https://a.b/p"}}}}}},
      {{"tap", {{"title", "Cancel"}}}},
      {{"advance", 1}},
      {{"sharePanel", {{"app", {{"appName", "Demo"}, {"appId", "A1"}}}}}},
      {{"tap", {{"title", "WeChat friends"}}}},
      {{"advance", 1}},
      {{"messagingApp", {{"log", true}}}},
  });
  const auto requests = linesWith(out, "messagingApp").at(0)["requests"];
  ASSERT_EQ(requests.size(), 1u) << json(out).dump();
  // The second panel has no href of its own, so this address is the one remembered from the first
  // panel. The unfinished short link has not replaced it.
  EXPECT_EQ(requests[0]["webpageUrl"], "https://a.b/p");
  std::lock_guard lock(mutex);
  // The handler records a request before it starts to drip, so the registration that ran out of
  // time is still counted.
  EXPECT_EQ(registrations.size(), 1u);
}

// The shareSheet command plays the user: complete true is answered with 0, complete false with the
// cancel error -2. A message that is plain text is refused before a sheet is offered, which is why
// the log holds two offers for three calls.
TEST_F(ZPShareHostTest, TheSystemShareSheetAnswersWhetherTheUserShared) {
  auto out = run({
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('yes'), {content: 'C', href: 'https://h.x/', "
           "pictures: ['_doc/t40k.jpg'], thumbs: ['_doc/none.jpg', '_doc/t40k.jpg']}]);"),
      {{"advance", 1}},
      {{"shareSheet", {{"complete", true}}}},
      {{"advance", 1}},
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('no'), {content: 'C'}]);"),
      {{"advance", 1}},
      {{"shareSheet", {{"complete", false}, {"log", true}}}},
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('bad'), 'text']);"),
  });
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 3u) << json(out).dump();
  EXPECT_EQ(lines[0], "yes 1 0");
  EXPECT_EQ(lines[1], R"(no 2 {"code":-2,"message":"user cancelled"})");
  EXPECT_EQ(lines[2], R"(bad 2 {"code":-1,"message":"Parameter error"})");
  // The items come as text, image, url. With a picture given, the thumbnails add no image of their
  // own, and the missing none.jpg does no harm.
  EXPECT_EQ(linesWith(out, "shareSheet").at(0).dump(),
            R"({"offers":[{"items":["text: C","image: 300x200","url: https://h.x/"],"popover":false},)"
            R"({"items":["text: C"],"popover":false}]})");
}
// The sheet shows what is shared, its targets and Cancel, and a tap on them answers; a sheet
// asked for while the last one is still going away comes up after it and is answered too.
TEST_F(ZPShareHostTest, TheShareSheetShowsItsTargetsAndEverySheetIsAnswered) {
  // Kept in the sandbox, where the host writes the picture and the test reads it back after the
  // run.
  const std::string shot = sandbox.file("share-sheet.png");
  auto out = run({
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('one'), {content: 'Hello', href: 'https://h.x/'}]);"),
      {{"advance", 1}},
      {{"snapshot", shot}},
      {{"tap", {{"title", "Cancel"}}}},
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('two'), {content: 'Again'}]);"),
      {{"advance", 1}},
      {{"tap", {{"title", "Copy"}}}},
      {{"advance", 1}},
      page("__vexoBridge.exec('Share', 'sendWithSystem', [show('three'), {content: 'Last'}]);"),
      {{"advance", 1}},
      {{"shareSheet", {{"complete", true}, {"log", true}}}},
  });
  for (const auto& line : out) EXPECT_FALSE(line.contains("error")) << line;
  auto lines = console(out);
  ASSERT_EQ(lines.size(), 3u) << json(out).dump();
  EXPECT_EQ(lines[0], R"(one 2 {"code":-2,"message":"user cancelled"})");
  EXPECT_EQ(lines[1], "two 1 0");
  EXPECT_EQ(lines[2], "three 1 0");
  // One offer for each call shows that the second sheet really came up, though it was asked for
  // right after the tap on Cancel with no clock advance between them.
  EXPECT_EQ(linesWith(out, "shareSheet").at(0)["offers"].size(), 3u);

  auto bytes = readFileBytes(shot);
  ASSERT_TRUE(bytes);
  auto decoded = CGImage::decode(*bytes, false);
  ASSERT_TRUE(decoded);
  const auto& image = *decoded->frames[0];
  int dark = 0;  // text: the summary, the targets' titles and Cancel
  // Counts pixels whose first channel is below 128. One channel is enough to tell dark text from a
  // light sheet, and the threshold of 200 pixels keeps a few stray dark ones from passing for
  // text.
  for (int y = 0; y < int(image.height()); ++y)
    for (int x = 0; x < int(image.width()); ++x)
      if (image.pixelAt(x, y)[0] < 128) ++dark;
  EXPECT_GT(dark, 200);
}
}  // namespace
