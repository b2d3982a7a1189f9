// The download manager and the views' download helpers against a loopback server that
// counts its hits.
#include "editor/photo/stickers/HXDownloadManager.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "editor/photo/stickers/HXURLSessionOperation.h"
#include "editor/photo/stickers/UIViewHXDownloadManager.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/foundation/NSOperationQueue.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/testing/LimitsScope.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIView.h"

namespace {
using Texts = std::vector<std::string>;

// Runs the process-wide manager against a local server whose answer depends on the path. Because
// that manager outlives each test, a fresh sandbox directory is what keeps one test's cached files
// from answering another's requests. The server's handlers run on its own threads, so the hit
// counts are locked; the notes are written by handlers on the main thread and need no lock.
class HXDownloadManagerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    NSSandbox::setHome(dir.file("sandbox"));
    auto& server = http.server();
    // Any path but those below answers its own path as the body.
    server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before the path is examined, so failed, dripped and gated requests count as hits
      // too, and the first hit on "/flaky" can be told from later ones.
      const int hit = count(req.path);
      if (req.path == "/missing") {
        res.status = 404;
        res.set_content("not found", "text/html");
      } else if (req.path == "/flaky" && hit == 1) {
        res.status = 500;
        res.set_content("busy", "text/html");
      } else if (req.path.rfind("/drip", 0) == 0) {
        // The test on position 0 means "starts with", so "/drip/sticker.png" and
        // "/drip/picture.png" both come here, just as "/gate2" shares the branch below.
        http.drip(res, "22 bytes, one a second", "image/png");
      } else if (req.path.rfind("/gate", 0) == 0) {
        http.waitAtGate();
        res.set_content("late", "text/plain");
      } else {
        res.set_content("body of " + req.path, "image/png");
      }
    });
    http.start();
    manager = HXDownloadManager::shareHXDownloadManager();
  }
  void TearDown() override {
    // Opened before waiting, so that a server thread still held at the gate can finish.
    http.openGate();
    runUntilIdle();
    UIKitFixture::TearDown();
  }

  // Returns the count including this hit, so the first request sees 1.
  int count(const std::string& path) {
    std::lock_guard lock(mutex);
    return ++hits[path];
  }
  int hitsOf(const std::string& path) {
    std::lock_guard lock(mutex);
    // A path that was never requested is inserted with 0, which is what a test for "no hit" reads.
    return hits[path];
  }
  NSURL url(const std::string& path) { return *NSURL::URLWithString(http.url(path)); }
  // Requests `u`, noting "<name> progress <written>/<expected>" and "<name> <body or error code>".
  void request(const NSURL& u, const std::string& name) {
    manager->hx_downloadURL(
        u, [this, name](int64_t w, int64_t e, const NSURL&) { notes.push_back(name + " progress " + std::to_string(w) + "/" + std::to_string(e)); },
        [this, name](std::optional<std::vector<uint8_t>> data, std::optional<NSError> error, const NSURL&) {
          notes.push_back(name + " " + answer(data, error));
        });
  }
  // An error wins over data, but data that came with it is marked, so an answer carrying both
  // cannot pass for a plain error. "nothing" means neither came.
  static std::string answer(const std::optional<std::vector<uint8_t>>& data, const std::optional<NSError>& error) {
    if (error) return "error " + std::to_string(error->code) + (data ? " with data" : "");
    return data ? std::string(data->begin(), data->end()) : "nothing";
  }
  // A folder that cannot be listed counts as 0 files.
  size_t cachedFiles() {
    auto names = NSFileManager::defaultManager().contentsOfDirectoryAtPath(HXDownloadManager::cacheFolder());
    return names ? names.value().size() : 0;
  }

  TempDir dir;
  LoopbackHTTPServer http;
  std::shared_ptr<HXDownloadManager> manager;
  std::mutex mutex;
  std::map<std::string, int> hits;  // guarded by mutex
  Texts notes;
};
}  // namespace

TEST_F(HXDownloadManagerTest, RequestersOfOneURLShareOneDownloadAndLaterOnesAreAnsweredAtOnce) {
  request(url("/a.png"), "1");
  request(url("/a.png"), "2");
  runUntilIdle();
  EXPECT_EQ(hitsOf("/a.png"), 1);
  // "body of " is 8 bytes and "/a.png" 6, hence 14. Both requests hear each event in the order
  // they were made, progress first and then the answers.
  EXPECT_EQ(notes, (Texts{"1 progress 14/14", "2 progress 14/14", "1 body of /a.png", "2 body of /a.png"}));

  notes.clear();
  request(url("/a.png"), "3");
  // Checked before the loop runs again, so the answer must have come from inside the request call
  // itself.
  EXPECT_EQ(notes, (Texts{"3 progress 14/14", "3 body of /a.png"})) << "at once, on the calling thread";
  runUntilIdle();
  EXPECT_EQ(hitsOf("/a.png"), 1);
  EXPECT_EQ(manager->maxConcurrentOperationCount(), 5);
}

TEST_F(HXDownloadManagerTest, AnErrorPageIsRetriedOnceAnsweredAsAnErrorAndNeverCached) {
  request(url("/missing"), "1");
  runUntilIdle();
  EXPECT_EQ(hitsOf("/missing"), 2);
  // The 9 bytes of "not found" are reported on both attempts, since the status is not judged until
  // the body is complete. The error comes once, after the second attempt.
  EXPECT_EQ(notes, (Texts{"1 progress 9/9", "1 progress 9/9", "1 error -1011"}));
  EXPECT_EQ(cachedFiles(), 0u);
  request(url("/missing"), "2");
  runUntilIdle();
  // The second request starts with its own count of attempts, so it adds two more hits.
  EXPECT_EQ(hitsOf("/missing"), 4) << "nothing was kept";

  // A download that fails once and then succeeds delivers, on the request's second attempt.
  auto info = HXDownloadInfo::hx_downloadInfoWithURL(url("/flaky"));
  std::string got;
  manager->hx_downloadInfo(info, nullptr, [&](std::optional<std::vector<uint8_t>> data, std::optional<NSError> error,
                                              const NSURL&) { got = answer(data, error); });
  runUntilIdle();
  EXPECT_EQ(got, "body of /flaky");
  // The 500 moved the request from attempt 1 to 2, and anything above 1 counts as a repeat.
  EXPECT_TRUE(info->reDownload());
  EXPECT_EQ(hitsOf("/flaky"), 2);
  EXPECT_EQ(cachedFiles(), 1u);

  // A cached file found to be no picture is dropped, so the next request downloads again.
  manager->removeDataFromSandboxWithURL(url("/flaky"));
  EXPECT_EQ(cachedFiles(), 0u);
  // Null handlers are allowed; the file is still fetched and cached.
  manager->hx_downloadURL(url("/flaky"), nullptr, nullptr);
  runUntilIdle();
  EXPECT_EQ(hitsOf("/flaky"), 3);
}

TEST_F(HXDownloadManagerTest, AServerThatDripsEndsStickersAndPicturesWithTheNetworkError) {
  ResourceLimits limits;
  // The body is 22 bytes at one a second, so a whole answer would need about 22 seconds and the
  // limit of 2 ends it.
  limits.requestSeconds = 2;  // far above what a loopback answer needs, far below the drip
  LimitsScope scope(limits);
  request(url("/drip/sticker.png"), "sticker");
  manager->hx_requestGetURL(url("/drip/picture.png"),
                            [this](std::optional<std::vector<uint8_t>> data, std::optional<NSError> error,
                                   const NSURL&) { notes.push_back("picture " + answer(data, error)); });
  runUntilIdle();
  Texts ends;
  // Progress is left out because how many bytes arrive before the limit depends on timing.
  for (const auto& note : notes)
    if (note.find(" progress ") == std::string::npos) ends.push_back(note);
  // The sticker is retried and the picture is not, so their ends are compared without relying on
  // an order.
  std::sort(ends.begin(), ends.end());
  // -1001 is Foundation's code for a timed-out request.
  EXPECT_EQ(ends, (Texts{"picture error -1001", "sticker error -1001"}));
  EXPECT_EQ(hitsOf("/drip/sticker.png"), 2) << "tried again once";
  EXPECT_EQ(cachedFiles(), 0u);
}

TEST_F(HXDownloadManagerTest, URLsWhoseNamesWouldMakeFoldersOrPassTheNameLimitAreCached) {
  // Three "?" that fall on a 3-byte boundary encode as "Pz8/". The server's address may put the
  // first one at any offset, and at the worst two are used up before the boundary, so five always
  // contain such a group.
  const NSURL slashy = url("/s?x=?????");  // five "?" in a row: the standard Base64 holds "/"
  const std::string& text = slashy.absoluteString;
  ASSERT_NE(NSStringEncoding::base64EncodedString({text.begin(), text.end()}).find('/'), std::string::npos);
  const std::string prefix = http.url("/");
  // Padded to exactly 300 bytes whatever the length of the server's address. Its Base64 would take
  // 400 characters, past the 255 limit, so the hash names the file.
  const NSURL longURL = url("/" + std::string(300 - prefix.size(), 'a'));
  ASSERT_EQ(longURL.absoluteString.size(), 300u);
  for (const auto& u : {slashy, longURL}) {
    request(u, "first");
    runUntilIdle();
    notes.clear();
    request(u, "again");
    // One progress note and one answer, present before the loop runs again.
    EXPECT_EQ(notes.size(), 2u) << u.absoluteString;
    EXPECT_EQ(notes.back(), "again body of " + u.path) << "from the cache";
  }
  EXPECT_EQ(hitsOf("/s"), 1);
  EXPECT_EQ(hitsOf(longURL.path), 1);
  EXPECT_EQ(cachedFiles(), 2u);

  HXDownloadManager::hx_clearCached();
  EXPECT_EQ(cachedFiles(), 0u);
  request(slashy, "cleared");
  runUntilIdle();
  EXPECT_EQ(hitsOf("/s"), 2);
}

TEST_F(HXDownloadManagerTest, AViewHearsOnlyItsCurrentRequest) {
  auto withdrawn = addView(CGRectMake(0, 0, 10, 10));
  auto moved = addView(CGRectMake(0, 0, 10, 10));
  auto note = [this](const std::string& name) {
    // The progress note carries the URL's path, so a late report from a replaced request would
    // show up under the old name. The fraction is turned into whole percent: 1.0 gives 100%.
    return std::make_pair(
        HXViewDownloadProgress([this, name](float p, const NSURL& u) { notes.push_back(name + " " + u.path + " " + std::to_string(int(p * 100)) + "%"); }),
        HXViewDownloadCompleted([this, name](std::optional<std::vector<uint8_t>> data, std::optional<NSError> error,
                                             const NSURL&) { notes.push_back(name + " " + answer(data, error)); }));
  };
  auto [p1, c1] = note("withdrawn");
  hx_downloadImageWithURL(*withdrawn, url("/w.png"), p1, c1);
  // Withdrawn before the loop has run, so neither of this view's handlers may leave a note.
  hx_downloadCancel(*withdrawn);
  EXPECT_EQ(hx_downloadInfo(*withdrawn), nullptr);

  auto [p2, c2] = note("moved");
  hx_downloadImageWithURL(*moved, url("/old.png"), p2, c2);
  // A second request on the same view replaces the first. Both use the same handlers, so an answer
  // to "/old.png" would appear in the notes as well.
  hx_downloadImageWithURL(*moved, url("/new.png"), p2, c2);
  EXPECT_EQ(hx_downloadInfo(*moved)->downloadURL.path, "/new.png");
  runUntilIdle();
  EXPECT_EQ(notes, (Texts{"moved /new.png 100%", "moved body of /new.png"}));
  EXPECT_EQ(hx_downloadInfo(*moved), nullptr) << "detached by its answer";
  // The withdrawn and the dropped downloads still went on into the cache.
  EXPECT_EQ(answer(dataFromCacheWithURL(*withdrawn, url("/w.png")), std::nullopt), "body of /w.png");
  EXPECT_EQ(answer(dataFromCacheWithURL(*moved, url("/old.png")), std::nullopt), "body of /old.png");
}

TEST_F(HXDownloadManagerTest, CancellingSilencesEveryRequestOfTheURL) {
  // The gate holds the server's answers back, so the downloads cannot complete before they are
  // cancelled.
  request(url("/gate"), "1");
  request(url("/gate"), "2");
  manager->hx_cancelWithURL(url("/gate"));
  request(url("/gate2"), "3");
  // "3" is still waiting, so this covers cancelling everything, where the line above covered one
  // URL with two requests.
  manager->hx_cancel();
  runUntilIdle();
  EXPECT_EQ(notes, Texts{}) << "cancelled downloads deliver nothing";
  EXPECT_EQ(cachedFiles(), 0u);
  http.openGate();
  request(url("/gate2"), "4");  // no entry was left behind: it starts afresh
  runUntilIdle();
  // "late" is 4 bytes. Had the entry of "3" stayed, this request would have joined it and started
  // no download.
  EXPECT_EQ(notes, (Texts{"4 progress 4/4", "4 late"}));
}

TEST_F(HXDownloadManagerTest, APlainGetNeverUsesOrFillsTheCache) {
  request(url("/c.png"), "cached");
  runUntilIdle();
  notes.clear();
  for (std::string path : {"/c.png", "/d.png", "/missing"}) {
    manager->hx_requestGetURL(url(path), [this](std::optional<std::vector<uint8_t>> data, std::optional<NSError> error,
                                                const NSURL& u) { notes.push_back(u.path + " " + answer(data, error)); });
  }
  runUntilIdle();
  std::sort(notes.begin(), notes.end());  // the three run at once
  // The 404 page comes back as data: a plain GET does not judge the status, and one hit on
  // "/missing" shows that it does not retry.
  EXPECT_EQ(notes, (Texts{"/c.png body of /c.png", "/d.png body of /d.png", "/missing not found"}));
  // One hit from the cached request and one from the GET, which went to the server although the
  // file was in the cache.
  EXPECT_EQ(hitsOf("/c.png"), 2);
  EXPECT_EQ(hitsOf("/missing"), 1);
  EXPECT_EQ(cachedFiles(), 1u);
}

TEST_F(HXDownloadManagerTest, ASessionOperationAnnouncesItsEndAndACancelledOneNeverRuns) {
  // No delegate is given, so the operation is tested without the manager.
  auto session = NSURLSession::sessionWithConfiguration({}, {}, NSOperationQueue::mainQueue());
  auto operation = HXURLSessionOperation::initWithDownloadSession(session, url("/e.png"));
  EXPECT_TRUE(operation->isConcurrent() && operation->isAsynchronous());
  EXPECT_EQ(hx_operation(operation->task()), operation);
  Texts announced;
  operation->addObserver([&](const std::string& key, bool prior) { announced.push_back((prior ? "will " : "did ") + key); });
  operation->start();
  EXPECT_TRUE(operation->isExecuting());
  // Drops what start announced, leaving the notes of the completion.
  announced.clear();
  operation->completeOperation();
  // The two changes are nested: both "will" notes come before either "did", so an observer told of
  // one change finds the other already made.
  EXPECT_EQ(announced, (Texts{"will isFinished", "will isExecuting", "did isExecuting", "did isFinished"}));
  EXPECT_TRUE(operation->isFinished() && !operation->isExecuting());
  // Completion also ends the link from task to operation, which is why the manager may look it up
  // again after finishing it.
  EXPECT_EQ(hx_operation(operation->task()), nullptr);

  auto cancelled = HXURLSessionOperation::initWithDownloadSession(session, url("/f.png"));
  cancelled->cancel();
  // Starting a cancelled operation must still bring it to finished, as a queue waits for that
  // state before it lets the operation go.
  cancelled->start();
  EXPECT_TRUE(cancelled->isFinished());
  runUntilIdle();
  EXPECT_EQ(hitsOf("/f.png"), 0);
  // -999 is Foundation's code for a cancelled request.
  EXPECT_EQ(cancelled->task()->error()->code, -999);
}
