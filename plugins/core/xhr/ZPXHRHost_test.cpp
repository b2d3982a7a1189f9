// The XMLHttpRequest feature end to end: vexo-app serving a calls file against a loopback
// server in this process. Each host line runs until the app is idle, so every request of a
// line has ended before the next line is read.
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/TempDir.h"

using nlohmann::json;

namespace {
// Passes no settings bundle, unlike the limits test below, which gives runHostJSON a third
// argument.
std::vector<json> runApp(const TempDir& sandbox, const std::vector<json>& lines) {
  return runHostJSON(sandbox.path(), lines);
}

// Keeps the output order, so a test can index the result as head, body, end. A line without a
// callback key reads as "" and matches no real id.
std::vector<json> callbacks(const std::vector<json>& out, const std::string& id) {
  std::vector<json> found;
  for (const auto& line : out)
    if (line.value("callback", "") == id) found.push_back(line);
  return found;
}

// The args are positional, in the slots ZPXHR reads: a send is id, then callback id, then body and
// header fields.
json xhr(const std::string& action, json args) {
  return {{"page", "p1"}, {"feature", "XMLHttpRequest"}, {"action", action}, {"args", std::move(args)}};
}

class ZPXHRHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& server = http.server();
    // Handlers run on the server's threads, hence the lock around the shared list.
    server.Get("/method", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      methods.push_back(req.method);
      res.set_content("hi", "text/plain");
    });
    server.Get("/gbk", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("\xD6\xD0\xCE\xC4", "text/plain; charset=GBK");
    });
    // The same four bytes as /gbk but with no charset named, so the connection decodes them as
    // UTF-8 unless the page overrides the type.
    server.Get("/plain-gbk", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("\xD6\xD0\xCE\xC4", "text/plain");
    });
    // A chunked answer declares no length, which is what makes lengthComputable false and
    // totalSize 0.
    server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        sink.write("abc", 3);
        sink.done();
        return true;
      });
    });
    server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        static const std::string block(64 * 1024, 'x');
        return sink.write(block.data(), block.size());  // until the client hangs up
      });
    });
    server.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      http.waitAtGate();  // answers only when the test ends
      res.set_content("late", "text/plain");
    });
    server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(largeBody(), "text/plain");
    });
    // Started last, so every route is in place before a request can arrive.
    http.start();
  }
  // 50 MB of text, "0123456789" over and over.
  static const std::string& largeBody() {
    // Built once and shared by the handler and the final comparison; the initialisation of a local
    // static is thread-safe.
    static const std::string body = [] {
      std::string text;
      text.reserve(kLargeBody);
      while (text.size() < kLargeBody) text += "0123456789";
      return text;
    }();
    return body;
  }
  // 52,428,800 bytes, a multiple of ten, so appending ten digits at a time ends exactly on this
  // size and revSize can be compared with it.
  static constexpr size_t kLargeBody = 50u << 20;
  // Must come before the members are destroyed: the handlers reach mutex and methods through this,
  // and both go before http, which is declared first.
  void TearDown() override { http.stop(); }
  std::string url(const std::string& path) const { return http.url(path); }

  LoopbackHTTPServer http;
  std::mutex mutex;
  std::vector<std::string> methods;
  TempDir sandbox;
};

// The null method in slot 1 makes open fall back to GET, which the server's record confirms.
TEST_F(ZPXHRHostTest, GetHeadBodyAndEnd) {
  auto out = runApp(sandbox, {xhr("open", {"r1", nullptr, url("/method"), nullptr, nullptr, 5000}),
                              xhr("send", {"r1", "cb1"})});
  auto messages = callbacks(out, "cb1");
  // Two bytes stay far below the 32 KiB needed for a message during loading, so the one body
  // message comes from netConnectionFinished, between head and end.
  ASSERT_EQ(messages.size(), 3u) << json(out).dump();
  EXPECT_EQ(methods, std::vector<std::string>{"GET"});
  const auto& head = messages[0];
  EXPECT_EQ(head["page"], "p1");
  EXPECT_EQ(head["status"], 1);
  EXPECT_EQ(head["keepCallback"], true);
  EXPECT_EQ(head["message"]["readyState"], 3);
  EXPECT_EQ(head["message"]["status"], 200);
  EXPECT_EQ(head["message"]["statusText"], "no error");
  EXPECT_EQ(head["message"]["lengthComputable"], true);
  EXPECT_EQ(head["message"]["totalSize"], 2);
  EXPECT_EQ(messages[1]["message"], json({{"readyState", 3}, {"responseText", "hi"}, {"revSize", 2}}));
  EXPECT_EQ(messages[2]["message"], json({{"readyState", 4}, {"revSize", 2}}));
  EXPECT_EQ(messages[2]["keepCallback"], false);
}

// The override for "c" comes before its open: it creates the connection, and open leaves the
// stored type alone, so it still selects GB18030 when the head arrives.
TEST_F(ZPXHRHostTest, LengthCharsetOverrideAnd406) {
  auto out = runApp(sandbox, {xhr("open", {"a", "GET", url("/chunked")}), xhr("send", {"a", "cbA"}),
                              xhr("open", {"b", "GET", url("/gbk")}), xhr("send", {"b", "cbB"}),
                              xhr("overrideMimeType", {"c", "text/plain; charset=GBK"}),
                              xhr("open", {"c", "GET", url("/plain-gbk")}), xhr("send", {"c", "cbC"}),
                              xhr("open", {"d", "GET", url("/plain-gbk")}), xhr("send", {"d", "cbD"})});
  auto a = callbacks(out, "cbA");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0]["message"]["lengthComputable"], false);
  EXPECT_EQ(a[0]["message"]["totalSize"], 0);
  for (const char* id : {"cbB", "cbC"}) {
    auto m = callbacks(out, id);
    ASSERT_EQ(m.size(), 3u) << id;
    EXPECT_EQ(m[1]["message"]["responseText"], "\xE4\xB8\xAD\xE6\x96\x87") << id;
    // revSize counts the bytes received (4), not the six UTF-8 bytes of the decoded text.
    EXPECT_EQ(m[2]["message"], json({{"readyState", 4}, {"revSize", 4}})) << id;
  }
  auto d = callbacks(out, "cbD");
  ASSERT_EQ(d.size(), 3u);
  // Undecodable bytes still give a body message, with revSize alone; then status 200 is replaced
  // by 406 and the request ends through fail().
  EXPECT_FALSE(d[1]["message"].contains("responseText"));
  EXPECT_EQ(d[2]["message"], json({{"readyState", 4}, {"status", 406}, {"error", true}}));
  EXPECT_EQ(d[2]["keepCallback"], false);
}

// Abort leaves the id in the table, so the later send finds its connection. An id never opened, or
// an empty argument list, is ignored without an answer.
TEST_F(ZPXHRHostTest, AbortedIdCanBeSentAgain) {
  auto out = runApp(sandbox, {xhr("open", {"r1", "GET", url("/method")}), xhr("abort", {"r1"}),
                              xhr("send", {"r1", "cb1"}), xhr("send", {"unknown", "cb2"}), xhr("abort", json::array()),
                              {{"close", "p1"}}});
  EXPECT_EQ(callbacks(out, "cb1").size(), 3u);
  EXPECT_TRUE(callbacks(out, "cb2").empty());
  for (const auto& line : out) EXPECT_FALSE(line.contains("error")) << line;
}
}  // namespace

// The time-out of 0 becomes 120 seconds, so it is the one-second request limit that ends the
// silent request. The endless one can also stop at the body limit, which the sixteenth 64 KiB
// block (1,048,576 bytes) would pass.
TEST_F(ZPXHRHostTest, EndlessBodiesSilentServersAndNoTimeOutStillEnd) {
  TempDir work;
  const std::string bundle =
      sampleBundleWithSettings(work.path(), {{"limits", {{"xhrBodyBytes", 1000000}, {"xhrRequestSeconds", 1}}}});
  auto out = runHostJSON(sandbox.path(),
                         {xhr("open", {"e", "GET", url("/endless"), nullptr, nullptr, 5000}), xhr("send", {"e", "cbE"}),
                          xhr("open", {"s", "GET", url("/silent"), nullptr, nullptr, 0}), xhr("send", {"s", "cbS"})},
                         bundle);
  for (const char* id : {"cbE", "cbS"}) {
    auto messages = callbacks(out, id);
    ASSERT_FALSE(messages.empty()) << id;
    const json& last = messages.back()["message"];
    EXPECT_EQ(last["readyState"], 4) << id;
    EXPECT_EQ(last["error"], true) << id;
    EXPECT_EQ(messages.back()["keepCallback"], false) << id;
  }
  // Head and failure messages have no revSize and count as 0. The dump is cut so that a failure
  // does not print a megabyte of text.
  for (const auto& message : callbacks(out, "cbE"))
    EXPECT_LE(message["message"].value("revSize", 0), 1000000) << message.dump().substr(0, 200);
  EXPECT_EQ(callbacks(out, "cbS").size(), 1u);  // no head came: only the failure
}

TEST_F(ZPXHRHostTest, ALargeBodyIsSentInGrowingMessagesEndingWithTheWholeText) {
  // Uses the raw output lines, since the test measures how many bytes the app printed.
  auto run = runHost(sandbox.path(), {xhr("open", {"l", "GET", url("/large")}).dump(), xhr("send", {"l", "cbL"}).dump()});
  size_t printed = 0;
  // Each message during loading at least doubles the one before, so together they hold under twice
  // the body; the closing one adds one more body, giving under three in all.
  for (const auto& line : run.lines) printed += line.size();
  // Each message repeats the text so far, yet the output stays a few times the body.
  EXPECT_LT(printed, 4 * kLargeBody);
  std::vector<json> bodies;
  json end;
  for (const auto& line : run.lines) {
    auto message = json::parse(line, nullptr, false)["message"];
    // The head has readyState 3 and no text, so neither branch takes it.
    if (message.contains("responseText")) bodies.push_back(message);
    else if (message.value("readyState", 0) == 4) end = message;
  }
  ASSERT_FALSE(bodies.empty());
  EXPECT_EQ(bodies.back()["revSize"], kLargeBody);
  // Compared inside EXPECT_TRUE so that a mismatch does not print both 50 MB strings.
  EXPECT_TRUE(bodies.back()["responseText"] == largeBody());
  EXPECT_EQ(end, (json{{"readyState", 4}, {"revSize", kLargeBody}}));
  // The last message carries whatever was left unsent, however little: after one at 32 MiB the
  // next would need 64, so the end at 50 sends it.
  for (size_t i = 1; i + 1 < bodies.size(); ++i)  // all but the one at the end at least double
    EXPECT_GE(bodies[i]["revSize"].get<size_t>(), 2 * bodies[i - 1]["revSize"].get<size_t>()) << i;
}
