/*
 * Runs a JLNetConnection against an in-process HTTP or HTTPS server on loopback and checks which
 * delegate calls come out, in which order and with which codes. Each request test points a
 * connection at a route, starts it, lets runUntilIdle() carry the run to its end and then reads
 * the Recorder, which the connection's thread has filled. The fixture registers the plain HTTP
 * routes, while the two certificate tests bring TLS servers of their own. Failure numbers are
 * NSURLError codes.
 */
#include "platform/core/net/JLNetConnection.h"

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/core/net/JLNetConnectionDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/testing/LoopbackCertificate.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"

namespace {
// Records the delegate calls as short texts: "head 200 len=5", "data 5", "end", "fail -1004".
class Recorder : public JLNetConnectionDelegate {
 public:
  void netConnection(JLNetConnection&, const NSHTTPURLResponse& r) override {
    add("head " + std::to_string(r.statusCode) + " len=" + std::to_string(r.expectedContentLength));
    head = r;
  }
  // Body pieces add no event, because how many arrive depends on how the transport splits the
  // bytes. They are joined here, so tests compare the whole body instead.
  void netConnection(JLNetConnection&, const std::vector<uint8_t>& d) override {
    std::lock_guard lock(mutex);
    body.append(d.begin(), d.end());
    ++pieces;
  }
  void netConnectionFinished(JLNetConnection&) override { add("end"); }
  void netConnection(JLNetConnection&, const NSError& e) override { add("fail " + std::to_string(e.code)); }

  // Returns a copy made under the lock, so a test can compare it while the connection's thread may
  // still be adding.
  std::vector<std::string> events() {
    std::lock_guard lock(mutex);
    return calls;
  }
  std::mutex mutex;
  std::vector<std::string> calls;
  NSHTTPURLResponse head;
  std::string body;
  int pieces = 0;

 private:
  // Takes the mutex itself, and std::mutex is not recursive, so a caller must not already hold it.
  void add(std::string text) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(text));
  }
};

class JLNetConnectionTest : public MainQueueFixture {
 protected:
  // All routes are registered before http.start(), so the handler table does not change while the
  // server's threads read it.
  void SetUp() override {
    MainQueueFixture::SetUp();
    auto& server = http.server();
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/hello");
      res.set_content("moved", "text/plain");
    });
    server.Get("/private", [](const httplib::Request& req, httplib::Response& res) {
      // Without exactly these credentials the client gets a Basic challenge whose body, "denied",
      // is 6 bytes long; the tests rely on that length.
      if (req.get_header_value("Authorization") != "Basic dXNlcjpzZWNyZXQ=") {  // user:secret
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"t\"");
        res.set_content("denied", "text/plain");
        return;
      }
      res.set_content("welcome", "text/plain");
    });
    server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      // A chunked answer carries no Content-Length, which is what makes the expected length -1 on
      // the client side.
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        sink.write("ab", 2);
        sink.write("cd", 2);
        sink.done();
        return true;
      });
    });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Echoes what the server really parsed, separated by single spaces: method, X-Test, X-Evil,
      // 1 or 0 for a header named Injected, then the body. A missing header leaves an empty slot,
      // which shows as two spaces in a row.
      res.set_content(req.method + " " + req.get_header_value("X-Test") + " " + req.get_header_value("X-Evil") + " " +
                          std::to_string(req.has_header("Injected")) + " " + req.body,
                      "text/plain");
    });
    server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
      http.waitAtGate();
      res.set_content("late", "text/plain");
    });
    http.start();
  }
  void TearDown() override {
    http.stop();
    MainQueueFixture::TearDown();
  }
  void openGate() { http.openGate(); }
  std::string url(const std::string& path) const { return http.url(path); }

  // The connection holds its delegate weakly, so the fixture's recorder member is what keeps it
  // alive. A test that wants a fresh recorder must replace the member before calling this, since
  // the current one is attached here.
  std::shared_ptr<JLNetConnection> connect(const std::string& path) {
    auto c = std::make_shared<JLNetConnection>();
    c->setDelegate(recorder);
    c->setURL(url(path));
    return c;
  }

  LoopbackHTTPServer http;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(JLNetConnectionTest, GetDeliversHeadBodyAndEndInOrder) {
  auto c = connect("/hello");
  c->start();
  runUntilIdle();
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"head 200 len=5", "end"}));
  EXPECT_EQ(recorder->body, "hello");
  EXPECT_EQ(recorder->head.MIMEType, "text/plain");
  // The lower-case name must find the field too, as header names are case-insensitive.
  EXPECT_EQ(recorder->head.valueForHTTPHeaderField("content-length"), "5");
}

TEST_F(JLNetConnectionTest, DelegateSeesOnlyTheFinalResponse) {
  // A followed redirect and an answered auth challenge are the connection's business.
  struct Case {
    std::string path;
    std::optional<std::string> user;
    std::string body;
  };
  // The length in the expected head comes from the final body: "hello" gives len=5 and "welcome"
  // len=7. If the 302 or the 401 leaked through, there would be a second head, or "moved" or
  // "denied" in the body.
  for (const auto& c : std::vector<Case>{{"/redirect", std::nullopt, "hello"}, {"/private", "user", "welcome"}}) {
    recorder = std::make_shared<Recorder>();
    auto connection = connect(c.path);
    connection->setUser(c.user);
    connection->setPassword(std::string("secret"));
    connection->start();
    runUntilIdle();
    EXPECT_EQ(recorder->events(), (std::vector<std::string>{"head 200 len=" + std::to_string(c.body.size()), "end"}))
        << c.path;
    EXPECT_EQ(recorder->body, c.body) << c.path;
  }
}

// With no user set, a 401 is an ordinary response: its head and body are delivered and the run
// finishes with "end" rather than a failure.
TEST_F(JLNetConnectionTest, ChallengeWithoutCredentialsIsTheResponse) {
  auto c = connect("/private");
  c->start();
  runUntilIdle();
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"head 401 len=6", "end"}));
  EXPECT_EQ(recorder->body, "denied");
}

TEST_F(JLNetConnectionTest, ABodyPastItsLimitAndARequestPastItsTimeFail) {
  auto big = connect("/hello");
  // The body is 5 bytes against a limit of 4. The head is still delivered first, so the delegate
  // must be ready for a failure after a good status.
  big->setMaximumBodyLength(4);
  big->start();
  runUntilIdle();
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"head 200 len=5", "fail -1103"}));

  recorder = std::make_shared<Recorder>();
  auto slow = connect("/gate");  // answers only when the test ends
  // The progress timeout keeps its default of 60 seconds, so the limit on the whole request is
  // what ends this run, with the timed-out code -1001 and no head.
  slow->setTimeoutIntervalForResource(0.2);
  slow->start();
  runUntilIdle();
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"fail -1001"}));
}

TEST_F(JLNetConnectionTest, ResponseWithoutLengthHasUnknownLength) {
  auto c = connect("/chunked");
  c->start();
  runUntilIdle();
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"head 200 len=-1", "end"}));
  EXPECT_EQ(recorder->body, "abcd");
}

TEST_F(JLNetConnectionTest, PostSendsBodyAndSafeHeaderFieldsOnly) {
  auto c = connect("/echo");
  c->setHTTPMethod("POST");
  c->setHTTPBody(std::vector<uint8_t>{'x', '=', '1'});
  // Only X-Test may arrive. X-Evil would smuggle in a second header line through its CR LF, and
  // "Bad Name" has a space, which a header name cannot contain.
  c->setAllHTTPHeaderFields({{"X-Test", "yes"}, {"X-Evil", "a\r\nInjected: 1"}, {"Bad Name", "v"}});
  c->start();
  runUntilIdle();
  // The two spaces after "yes" are the empty X-Evil slot, and the 0 says that no Injected header
  // was parsed.
  EXPECT_EQ(recorder->body, "POST yes  0 x=1");
}

TEST_F(JLNetConnectionTest, RefusesWhatIsNotHTTP) {
  struct Case {
    std::string url;
    std::string method;
    std::string event;
  };
  // Each row must fail with a single event and no head. A scheme other than http or https, or an
  // empty URL, gives -1002; a method containing a line break gives -1000 although its URL is good;
  // a port where nothing listens gives -1004.
  for (const auto& c : std::vector<Case>{{"file:///etc/hostname", "GET", "fail -1002"},
                                          {"", "GET", "fail -1002"},
                                          {url("/hello"), "GET /x HTTP/1.1\r\n", "fail -1000"},
                                          {"http://127.0.0.1:1/", "GET", "fail -1004"}}) {
    recorder = std::make_shared<Recorder>();
    auto connection = std::make_shared<JLNetConnection>();
    connection->setDelegate(recorder);
    connection->setURL(c.url);
    connection->setHTTPMethod(c.method);
    connection->start();
    runUntilIdle();
    EXPECT_EQ(recorder->events(), std::vector<std::string>{c.event}) << c.url << " " << c.method;
  }
}

TEST_F(JLNetConnectionTest, AbortEndsTheCallsAndTheConnectionCanStartAgain) {
  auto c = connect("/gate");
  c->start();
  // Abort may land before or after the request reaches the server; either way the delegate hears
  // nothing, not even a failure.
  c->abort();
  runUntilIdle();  // the aborted run returns without waiting for the server
  EXPECT_TRUE(recorder->events().empty());
  // Releases the handler that may still be waiting for the first run. Its "late" answer must not
  // show up among the second run's events.
  openGate();
  c->setURL(url("/hello"));
  c->start();
  runUntilIdle();
  EXPECT_EQ(recorder->events(), (std::vector<std::string>{"head 200 len=5", "end"}));
}

TEST_F(JLNetConnectionTest, CertificatesAreVerifiedWhateverTheSSLFlag) {
  // A certificate for 127.0.0.1 that no authority signed (testdata, made with openssl).
  auto ssl = std::make_unique<httplib::SSLServer>("testdata/loopback-cert.pem", "testdata/loopback-key.pem");
  ASSERT_TRUE(ssl->is_valid());
  // The route is added before the server is moved into LoopbackHTTPServer, because ssl is null
  // afterwards.
  ssl->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  LoopbackHTTPServer secure(std::move(ssl));
  secure.start();
  // The certificate names the right host and lacks only a trusted authority, so -1202 for both
  // flag values shows that the flag has no say in verification.
  for (const bool flag : {false, true}) {
    recorder = std::make_shared<Recorder>();
    auto c = std::make_shared<JLNetConnection>();
    c->setDelegate(recorder);
    c->setURL("https://127.0.0.1:" + std::to_string(secure.port()) + "/hello");
    c->setESslActive(flag);
    c->start();
    runUntilIdle();
    EXPECT_EQ(recorder->events(), std::vector<std::string>{"fail -1202"}) << flag;
  }
  secure.stop();
}

TEST_F(JLNetConnectionTest, ACAFileTrustsItsAuthorityAndStillChecksTheHostName) {
  // A certificate made for 127.0.0.1 passes once trusted; one made for another name does not.
  struct Case {
    std::string altNames;
    std::vector<std::string> events;
  };
  for (const auto& c : std::vector<Case>{{"IP:127.0.0.1", {"head 200 len=5", "end"}},
                                         {"DNS:other.invalid", {"fail -1202"}}}) {
    // Declared first, so it is destroyed last and the certificate files outlast the server and the
    // connection that use them.
    TempDir dir;
    LoopbackCertificate certificate(dir.path(), c.altNames);
    ASSERT_TRUE(certificate.isValid());
    auto ssl = std::make_unique<httplib::SSLServer>(certificate.certificatePath().c_str(), certificate.keyPath().c_str());
    ASSERT_TRUE(ssl->is_valid());
    ssl->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    LoopbackHTTPServer secure(std::move(ssl));
    secure.start();
    recorder = std::make_shared<Recorder>();
    auto connection = std::make_shared<JLNetConnection>();
    connection->setDelegate(recorder);
    connection->setURL("https://127.0.0.1:" + std::to_string(secure.port()) + "/hello");
    // The server's own certificate serves as the authority, so trust is settled in both rows and
    // only the name decides: the one for other.invalid still fails with -1202.
    connection->setCAFile(certificate.certificatePath());
    connection->start();
    runUntilIdle();
    EXPECT_EQ(recorder->events(), c.events) << c.altNames;
    secure.stop();
  }
}

TEST_F(JLNetConnectionTest, StatusTexts) {
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(200), "no error");
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(404), "not found");
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(406), "unacceptable");
  // 499 has no standard text, so the answer is the general one for the 4xx class.
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(499), "client error");
}
}  // namespace
