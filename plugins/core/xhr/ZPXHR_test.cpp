/*
 * Drives the request plugin through a running engine and a loopback HTTP server, and checks the
 * JSON messages it sends back for each callback id. The fixture starts the server, then the
 * engine, then a plugin bound to one frame; a test usually calls open and send, runs until idle
 * and reads what the recorder collected. An answer that has a body gives a head message, one or
 * more body messages and an end message, and the end is the one with keepCallback false. The gated
 * path holds its answer back until the gate opens, which gives the abort and release tests a
 * request still in flight.
 */
#include "plugins/core/xhr/ZPXHR.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"
#include "plugins/core/xhr/ZPXHRConnection.h"

using nlohmann::json;

namespace {
// These bytes are not valid UTF-8 (D0 cannot follow D6), so a body of them read as UTF-8 fails
// instead of giving wrong text.
const std::string kGBK = "\xD6\xD0\xCE\xC4";  // "中文" in GBK
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87";

struct Answer {
  std::string callbackId;
  json result;  // {"status", "message", "keepCallback"}
};

// Keeps the callbacks of all ids in one list, in order of arrival. messagesFor filters without
// reordering, so a test can take index 0 as the head and the last one as the end.
class Recorder : public QLRCoreObserver {
 public:
  void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string& callbackId, const std::string& resultJSON) override {
    answers.push_back({callbackId, json::parse(resultJSON)});
  }
  std::vector<json> messagesFor(const std::string& callbackId) const {
    std::vector<json> out;
    for (const auto& a : answers)
      if (a.callbackId == callbackId) out.push_back(a.result);
    return out;
  }
  std::vector<Answer> answers;
};

class ZPXHRTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    startServer();
    // Set before the engine starts, since they carry the sample's path and the sandbox; TearDown
    // clears them again so that the next test does not inherit them.
    QLRCore::TEST_setLaunchArguments(
        QLRCoreLaunchArguments{VEXO_SOURCE_DIR "/samples/VXSample", sandbox.path(), std::nullopt});
    ASSERT_TRUE(QLRCore::initEngineWihtOptions(json::object(), 0, {}));
    QLRCore::Instance()->setObserver(recorder);
    auto app = QLRCore::Instance()->appManager().getFirstApp();
    plugin = std::make_shared<ZPXHR>();
    plugin->initWithWebView(app->openFrame("p1"), app);
  }
  void TearDown() override {
    // The order matters: handlers may still be waiting at the gate, so it opens before the server
    // is stopped. The plugin goes next, and the queue runs once more while the engine still
    // exists, so that work left by the plugin does not meet a destroyed engine.
    openGate();
    plugin.reset();
    runUntilIdle();
    QLRCore::destoryEngine();
    QLRCore::TEST_setLaunchArguments(std::nullopt);
    http.stop();
    MainQueueFixture::TearDown();
  }

  void startServer() {
    auto& server = http.server();
    server.Get("/method", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.method, "text/plain"); });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Header and body come back in one string, so a single comparison shows what was sent of
      // both.
      res.set_content(req.get_header_value("X-Page") + "|" + req.body, "text/plain");
    });
    server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      // A chunked answer has no Content-Length, which is what the test of an unknown total size
      // needs.
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        sink.write("abc", 3);
        sink.done();
        return true;
      });
    });
    server.Get("/gbk", [](const httplib::Request&, httplib::Response& res) { res.set_content(kGBK, "text/plain; charset=GBK"); });
    server.Get("/gb2312", [](const httplib::Request&, httplib::Response& res) { res.set_content(kGBK, "text/plain; charset=gb2312"); });
    // The same bytes as /gbk but with no charset, so only an override can make them decode.
    server.Get("/plain-gbk", [](const httplib::Request&, httplib::Response& res) { res.set_content(kGBK, "text/plain"); });
    // C3 opens a two-byte sequence that 28 cannot continue, so this body is invalid rather than
    // merely cut short.
    server.Get("/bad", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\xC3\x28", "text/plain"); });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    // Read when the request arrives, so a test must fill big before it sends.
    server.Get("/big", [this](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
    server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
      http.waitAtGate();
      res.set_content("late", "text/plain");
    });
    http.start();
  }
  void openGate() { http.openGate(); }
  std::string url(const std::string& path) const { return http.url(path); }
  // Runs the action as a call from frame p1. Arguments are positional: a braced list becomes a
  // JSON array, and nullptr stands for one left out.
  void call(void (ZPXHR::*action)(const ZPMethod&), json args) { (plugin.get()->*action)(ZPMethod{std::move(args), "p1"}); }
  // Passes no method, so the tests built on this also rely on GET being the default.
  void get(const std::string& id, const std::string& path, const std::string& callbackId) {
    call(&ZPXHR::open, {id, nullptr, url(path)});
    call(&ZPXHR::send, {id, callbackId});
  }

  TempDir sandbox;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<ZPXHR> plugin;
  LoopbackHTTPServer http;
  std::string big;
};

// The envelope expected around every message. Its status is 1 even when the request failed; the
// failure shows inside message, as a status of its own and an error flag.
json ok(json message, bool keep) { return {{"status", 1}, {"message", std::move(message)}, {"keepCallback", keep}}; }

TEST_F(ZPXHRTest, GetByDefaultWithHeadBodyAndEndMessages) {
  call(&ZPXHR::open, {"r1", nullptr, url("/method"), nullptr, nullptr, 5000});
  // Looked up before send, because the connection is forgotten once the request has ended. The
  // timeout goes in as milliseconds and comes out as seconds: 5000 gives 5.0.
  EXPECT_EQ(plugin->connectionFor("r1")->timeout(), 5.0);
  EXPECT_EQ(plugin->connectionFor("r1")->HTTPMethod(), "GET");
  call(&ZPXHR::send, {"r1", "cb1"});
  runUntilIdle();
  auto messages = recorder->messagesFor("cb1");
  ASSERT_EQ(messages.size(), 3u);
  auto head = messages[0]["message"];
  EXPECT_EQ(head["readyState"], 3);
  EXPECT_EQ(head["status"], 200);
  EXPECT_EQ(head["statusText"], "no error");
  EXPECT_EQ(head["lengthComputable"], true);
  // The server answers with the method's name, so the body is the three bytes of GET and every
  // size below is 3.
  EXPECT_EQ(head["totalSize"], 3);
  EXPECT_EQ(head["header"]["Content-Type"], "text/plain");
  EXPECT_EQ(messages[0]["keepCallback"], true);
  EXPECT_EQ(messages[1], ok({{"readyState", 3}, {"responseText", "GET"}, {"revSize", 3}}, true));
  EXPECT_EQ(messages[2], ok({{"readyState", 4}, {"revSize", 3}}, false));
  EXPECT_EQ(plugin->connectionCount(), 0u);  // forgotten once ended
}

TEST_F(ZPXHRTest, DefaultTimeOutIs120Seconds) {
  call(&ZPXHR::open, {"r1", "GET", url("/method")});
  EXPECT_EQ(plugin->connectionFor("r1")->timeout(), 120.0);
}

TEST_F(ZPXHRTest, ResponseWithoutLengthIsNotComputable) {
  get("r1", "/chunked", "cb1");
  runUntilIdle();
  auto messages = recorder->messagesFor("cb1");
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0]["message"]["lengthComputable"], false);
  // An unknown length is reported as 0, while revSize in the end message still counts the three
  // bytes that arrived.
  EXPECT_EQ(messages[0]["message"]["totalSize"], 0);
  EXPECT_EQ(messages[2]["message"], json({{"readyState", 4}, {"revSize", 3}}));
}

TEST_F(ZPXHRTest, DecodesByTheResponseCharsetOrTheOverride) {
  struct Case {
    std::string path;
    std::optional<std::string> override;
    std::optional<std::string> text;  // none: the body does not decode
  };
  const std::vector<Case> cases = {
      {"/gbk", std::nullopt, kChinese},                     // charset GBK
      {"/plain-gbk", "text/plain; charset=GBK", kChinese},  // override, stored in lower case
      {"/plain-gbk", "text/html; charset=gb2312", kChinese},
      {"/gb2312", std::nullopt, std::nullopt},  // only the override is searched for gb2312
      {"/plain-gbk", std::nullopt, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "r" + std::to_string(++n), cb = "cb" + std::to_string(n);
    if (c.override) {
      // The override is given before open, so this call already creates the connection for the id,
      // and the open that follows has to keep the override.
      call(&ZPXHR::overrideMimeType, {id, *c.override});
      std::string lower = *c.override;
      // The cast matters because tolower is undefined for negative values, which a plain char may
      // hold.
      for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(plugin->connectionFor(id)->overrideMimeType(), lower);
    }
    get(id, c.path, cb);
    runUntilIdle();
    auto messages = recorder->messagesFor(cb);
    ASSERT_EQ(messages.size(), 3u) << c.path;
    if (c.text) {
      EXPECT_EQ(messages[1]["message"]["responseText"], *c.text) << c.path;
      // revSize counts bytes as received: four in GBK, although the decoded text takes six in
      // UTF-8.
      EXPECT_EQ(messages[2]["message"], json({{"readyState", 4}, {"revSize", 4}})) << c.path;
    } else {
      // The body message is still sent, only without text. The failure is reported at the end, as
      // 406 in place of the 200 the server gave.
      EXPECT_FALSE(messages[1]["message"].contains("responseText")) << c.path;
      EXPECT_EQ(messages[2], ok({{"readyState", 4}, {"status", 406}, {"error", true}}, false)) << c.path;
    }
  }
}

TEST_F(ZPXHRTest, UndecodableBodyEndsAs406) {
  get("r1", "/bad", "cb1");
  runUntilIdle();
  auto messages = recorder->messagesFor("cb1");
  ASSERT_EQ(messages.size(), 3u);
  // The four bytes are o, k, C3 and 28: what was received is counted even though it does not
  // decode.
  EXPECT_EQ(messages[1]["message"], json({{"readyState", 3}, {"revSize", 4}}));
  EXPECT_EQ(messages[2], ok({{"readyState", 4}, {"status", 406}, {"error", true}}, false));
  EXPECT_EQ(plugin->connectionCount(), 0u);
}

TEST_F(ZPXHRTest, EmptyBodyEndsNormally) {
  get("r1", "/empty", "cb1");
  runUntilIdle();
  auto messages = recorder->messagesFor("cb1");
  // No bytes arrive, so there is no body message between the head and the end.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], ok({{"readyState", 4}, {"revSize", 0}}, false));
}

TEST_F(ZPXHRTest, SendsTextBodiesAndHeaderFieldsOnly) {
  struct Case {
    json body;
    std::string echoed;
  };
  int n = 0;
  // A number or null as the body is sent as an empty one, so the echo stops at the bar, while the
  // header field still arrives.
  for (const auto& c : {Case{"a=1", "yes|a=1"}, Case{5, "yes|"}, Case{nullptr, "yes|"}}) {
    const std::string id = "r" + std::to_string(++n), cb = "cb" + std::to_string(n);
    call(&ZPXHR::open, {id, "POST", url("/echo")});
    // The double braces make an object of header fields; single ones would make an array of two
    // strings.
    call(&ZPXHR::send, {id, cb, c.body, {{"X-Page", "yes"}}});
    runUntilIdle();
    auto messages = recorder->messagesFor(cb);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1]["message"]["responseText"], c.echoed) << c.body;
  }
}

TEST_F(ZPXHRTest, FailureCarriesTheStatusAndTheErrorFlag) {
  // Nothing is expected to listen on port 1, so the connection fails before any HTTP status
  // exists. The single message is then the end, with status 0 and no head before it.
  call(&ZPXHR::open, {"r1", "GET", "http://127.0.0.1:1/"});
  call(&ZPXHR::send, {"r1", "cb1"});
  runUntilIdle();
  EXPECT_EQ(recorder->messagesFor("cb1"),
            std::vector<json>{ok({{"readyState", 4}, {"status", 0}, {"error", true}}, false)});
  EXPECT_EQ(plugin->connectionCount(), 0u);
}

TEST_F(ZPXHRTest, AbortLeavesTheIdReusable) {
  get("r1", "/gate", "cb1");
  call(&ZPXHR::abort, {"r1"});
  runUntilIdle();  // the aborted request does not wait for the server
  EXPECT_TRUE(recorder->messagesFor("cb1").empty());
  // Unlike a request that ended, an aborted one keeps its connection under the id, with the
  // callback id cleared.
  ASSERT_TRUE(plugin->connectionFor("r1"));
  EXPECT_EQ(plugin->connectionFor("r1")->mCallbackid(), "");
  get("r1", "/method", "cb2");
  runUntilIdle();
  EXPECT_EQ(recorder->messagesFor("cb2").size(), 3u);
  // Checked again after the second request, as the aborted one must not deliver anything late or
  // under the new callback.
  EXPECT_TRUE(recorder->messagesFor("cb1").empty());
}

TEST_F(ZPXHRTest, AnIdCanBeReusedAfterItsRequestEnded) {
  get("r1", "/method", "cb1");
  runUntilIdle();
  get("r1", "/chunked", "cb2");
  runUntilIdle();
  // Three messages under each callback id show that the second request started afresh instead of
  // adding to the first.
  EXPECT_EQ(recorder->messagesFor("cb1").size(), 3u);
  EXPECT_EQ(recorder->messagesFor("cb2").size(), 3u);
}

TEST_F(ZPXHRTest, ConcurrentRequestsEndOnTheirOwnThreadsInOrder) {
  // The requests end on several connection threads at once, each dropping its id.
  for (int i = 0; i < 12; ++i) get("r" + std::to_string(i), i % 2 ? "/method" : "/chunked", "cb" + std::to_string(i));
  runUntilIdle();
  for (int i = 0; i < 12; ++i) {
    // Messages of different requests may interleave freely; what must hold is the order within one
    // callback id: head, body, end.
    auto messages = recorder->messagesFor("cb" + std::to_string(i));
    ASSERT_EQ(messages.size(), 3u) << i;
    EXPECT_EQ(messages[0]["message"]["readyState"], 3);
    EXPECT_TRUE(messages[1]["message"].contains("responseText"));
    EXPECT_EQ(messages[2]["message"]["readyState"], 4);
  }
  EXPECT_EQ(plugin->connectionCount(), 0u);
}

TEST_F(ZPXHRTest, ReleasingThePluginAbortsEveryRequest) {
  get("r1", "/gate", "cb1");
  get("r2", "/gate", "cb2");
  plugin.reset();
  runUntilIdle();  // returns although the server still holds both responses
  // Release is silent: the requests do not even get an end message with the error flag.
  EXPECT_TRUE(recorder->answers.empty());
}

TEST_F(ZPXHRTest, CallsWithoutATextIdDoNothing) {
  call(&ZPXHR::open, json());
  call(&ZPXHR::open, {7, "GET", url("/method")});
  call(&ZPXHR::overrideMimeType, {nullptr, "text/plain"});
  call(&ZPXHR::send, {"unknown", "cb1"});
  call(&ZPXHR::abort, {"unknown"});
  runUntilIdle();
  // send and abort on an unknown id must not create an entry for it, unlike overrideMimeType with
  // a text id.
  EXPECT_EQ(plugin->connectionCount(), 0u);
  EXPECT_TRUE(recorder->answers.empty());
}

TEST_F(ZPXHRTest, EveryBodyMessageCarriesTheWholeTextWhenItDecodes) {
  // 3-byte characters, so some pieces end inside one: those messages carry no text.
  for (int i = 0; i < 200000; ++i) big += kChinese.substr(0, 3);
  get("r1", "/big", "cb1");
  runUntilIdle();
  auto messages = recorder->messagesFor("cb1");
  ASSERT_GE(messages.size(), 3u);
  int64_t last = 0;
  // Skips the head at the front and the end message at the back, leaving the body messages.
  for (size_t i = 1; i + 1 < messages.size(); ++i) {
    const auto& m = messages[i]["message"];
    const int64_t size = m["revSize"];
    EXPECT_GT(size, last);
    last = size;
    // Characters start at multiples of three, so a message at 3000 bytes carries text and one at
    // 3001 does not.
    EXPECT_EQ(m.contains("responseText"), size % 3 == 0) << size;
    if (m.contains("responseText")) {
      EXPECT_EQ(m["responseText"].get<std::string>(), big.substr(0, size));
    }
  }
  // The whole body is 600000 bytes, a multiple of three, so the last body message carries the full
  // text.
  EXPECT_EQ(last, static_cast<int64_t>(big.size()));
  EXPECT_EQ(messages.back(), ok({{"readyState", 4}, {"revSize", big.size()}}, false));
}
}  // namespace
