/*
 * Runs data and download tasks against a loopback HTTP server, with delegate and handler calls
 * delivered on the main queue. A Recorder turns each delegate call into a short text, and the
 * tests compare whole lists, so order and absence are checked as well as content. Transfers are
 * asynchronous, so runUntilIdle() has to come between resume() and the checks.
 */
#include "platform/foundation/NSURLSession.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSOperationQueue.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

namespace {
using Events = std::vector<std::string>;

// Records the delegate calls as short texts, each checked to come on the main thread:
// "progress 5/5", "file hello 200", "end", "end -999 canceling".
class Recorder : public NSURLSessionDownloadDelegate {
 public:
  using NSURLSessionDownloadDelegate::URLSession;
  std::optional<Done> URLSession(NSURLSession&, NSURLSessionDownloadTask&, int64_t, int64_t written,
                                 int64_t expected) override {
    add("progress " + std::to_string(written) + "/" + std::to_string(expected));
    return done;
  }
  // Reads the file inside the call, as it is deleted afterwards, and keeps its path so a test can
  // check that deletion. A file that cannot be read shows as "?".
  void URLSession(NSURLSession&, NSURLSessionDownloadTask& task, const NSURL& location) override {
    auto bytes = readFileBytes(location.path);
    add("file " + (bytes ? std::string(bytes->begin(), bytes->end()) : "?") + " " +
        std::to_string(task.response() ? task.response()->statusCode : 0));
    file = location.path;
  }
  // The state is read during the call, where a cancelled task is still Canceling; it turns
  // Completed after this returns.
  std::optional<Done> URLSession(NSURLSession&, NSURLSessionTask& task, const std::optional<NSError>& error) override {
    add(error ? "end " + std::to_string(error->code) +
                    (task.state() == NSURLSessionTaskState::Canceling ? " canceling" : "")
              : "end");
    return done;
  }
  void add(std::string text) {
    // The suffix makes the comparison of events fail when a call comes on the wrong thread.
    if (!TaskScheduler::shared().isMainThread()) text += " off main";
    events.push_back(std::move(text));
  }
  Events events;
  std::string file;
};

class NSURLSessionTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    NSSandbox::setHome(dir.file("home"));
    auto& server = http.server();
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such", "text/plain");
    });
    server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
      http.waitAtGate();
      res.set_content("late", "text/plain");
    });
    http.start();
    // The session holds its delegate weakly, so the recorder member is what keeps it alive through
    // the test.
    session = NSURLSession::sessionWithConfiguration(NSURLSessionConfiguration::defaultSessionConfiguration(),
                                                     recorder, NSOperationQueue::mainQueue());
  }
  void TearDown() override {
    // Lets a /gate handler that is still waiting return before the fixture is torn down.
    http.openGate();
    MainQueueFixture::TearDown();
  }
  // Takes the parse result unchecked, so path must give a URL without blanks.
  NSURL url(const std::string& path) { return *NSURL::URLWithString(http.url(path)); }

  TempDir dir;
  LoopbackHTTPServer http;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<NSURLSession> session;
};
}  // namespace

TEST_F(NSURLSessionTest, ADownloadWritesItsBodyToAFileThatGoesOnceTold) {
  struct Case {
    std::string path;
    Events events;
  } cases[] = {
      {"/hello", {"progress 5/5", "file hello 200", "end"}},
      {"/missing", {"progress 7/7", "file no such 404", "end"}},  // a whole answer, whatever its status
  };
  for (const auto& c : cases) {
    // Both cases share one recorder, so the first case's events must not count in the second.
    recorder->events.clear();
    auto task = session->downloadTaskWithURL(url(c.path));
    EXPECT_EQ(task->state(), NSURLSessionTaskState::Suspended);
    // Gives a wrongly started transfer the chance to show itself before resume().
    runUntilIdle();
    EXPECT_TRUE(recorder->events.empty()) << "nothing before resume";
    task->resume();
    runUntilIdle();
    // "hello" is 5 bytes and "no such" is 7, which gives the progress texts 5/5 and 7/7.
    EXPECT_EQ(recorder->events, c.events) << c.path;
    EXPECT_EQ(task->state(), NSURLSessionTaskState::Completed);
    EXPECT_EQ(task->originalRequest().URL.absoluteString, url(c.path).absoluteString);
    EXPECT_FALSE(NSFileManager::defaultManager().fileExistsAtPath(recorder->file)) << "deleted after the call";
  }
}

TEST_F(NSURLSessionTest, DataTasksAnswerTheirHandlerWithDataResponseOrError) {
  struct Case {
    std::string url;
    std::string answer;
  } cases[] = {
      {http.url("/hello"), "hello 200 text/plain"},
      {http.url("/missing"), "no such 404 text/plain"},
      {"http://127.0.0.1:1/x", "error -1004"},
      {"file:///etc/hostname", "error -1002"},
  };
  // Two cases get an answer from the server, and its 404 still comes as data, not as an error. The
  // other two never reach it: one finds no listener on port 1, and the other has a scheme the
  // loader does not take.
  for (const auto& c : cases) {
    std::string answer;
    // The handler writes to answer by reference, so the queue has to be drained before this pass
    // of the loop ends. The task pointer is dropped at once, and the running task keeps itself
    // alive.
    session->dataTaskWithURL(*NSURL::URLWithString(c.url), [&](std::optional<std::vector<uint8_t>> data,
                                                               std::optional<NSHTTPURLResponse> response,
                                                               std::optional<NSError> error) {
      if (!TaskScheduler::shared().isMainThread()) answer = "off main ";
      if (error) answer += "error " + std::to_string(error->code) + (data ? " with data" : "");
      else answer += std::string(data->begin(), data->end()) + " " + std::to_string(response->statusCode) + " " +
                     response->MIMEType;
    })->resume();
    runUntilIdle();
    EXPECT_EQ(answer, c.answer) << c.url;
  }
  EXPECT_TRUE(recorder->events.empty()) << "a task with a handler never tells the delegate";
}

TEST_F(NSURLSessionTest, ACancelledTaskEndsCancelledAndWritesNoFile) {
  // The server holds this answer back at the gate, so the download cannot complete before the
  // cancel. The cancel may land before or during the transfer, and both must end the same way.
  auto running = session->downloadTaskWithURL(url("/gate"));
  running->resume();
  running->cancel();
  auto waiting = session->downloadTaskWithURL(url("/hello"));
  waiting->cancel();  // never resumed
  // Must do nothing: a transfer started here would add progress and file events to the list.
  waiting->resume();
  runUntilIdle();
  EXPECT_EQ(recorder->events, (Events{"end -999 canceling", "end -999 canceling"}));
  EXPECT_EQ(running->state(), NSURLSessionTaskState::Completed);
  EXPECT_EQ(running->error()->code, -999);
  auto left = NSFileManager::defaultManager().contentsOfDirectoryAtPath(NSSandbox::tmp());
  // The cancelled download removed any temporary file it had made, and the other never made one.
  // The folder itself may not exist, so a failed listing passes too.
  EXPECT_TRUE(!left || left.value().empty());
}

TEST_F(NSURLSessionTest, ABodyPastTheLimitFails) {
  NSURLSessionConfiguration configuration;
  // One byte less than "hello", so the body is refused.
  configuration.maximumBodyLength = 4;
  auto bounded = NSURLSession::sessionWithConfiguration(configuration, recorder, NSOperationQueue::mainQueue());
  bounded->downloadTaskWithURL(url("/hello"))->resume();
  runUntilIdle();
  // The single event shows that neither progress nor a file was told before the failure.
  EXPECT_EQ(recorder->events, Events{"end -1103"});
}
