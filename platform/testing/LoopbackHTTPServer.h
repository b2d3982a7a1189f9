#pragma once
// An HTTP server on 127.0.0.1 for tests: add routes to server() (include <httplib.h>), then
// start() binds a free port and serves on its own thread until stop() or destruction.
// Handlers run on the server's threads; the test's thread owns the object.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Response;
}

class LoopbackHTTPServer {
 public:
  LoopbackHTTPServer();
  // Serves with `server` (an httplib::SSLServer for HTTPS, say).
  explicit LoopbackHTTPServer(std::unique_ptr<httplib::Server> server);
  ~LoopbackHTTPServer();
  LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
  LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

  httplib::Server& server() { return *server_; }
  // Returns once the server listens, so that stop() always ends it.
  void start();
  // Opens the gate first, so no handler is left waiting; a no-op when not started.
  void stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port><path>" (the scheme is always http).
  std::string url(const std::string& path) const;

  // For answers held back until the test lets them go: a handler blocks in waitAtGate()
  // until openGate().
  void waitAtGate();
  void openGate();

  // Answers `res` with `body` one byte a second: a server that never quite stalls, for the
  // peer's overall time limit. Real time, as the peer's limit is; it ends early when the
  // client hangs up or the server stops. Call from a handler.
  void drip(httplib::Response& res, const std::string& body, const std::string& contentType);

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex gateMutex_;
  std::condition_variable gateCv_;
  bool gateOpen_ = false;  // guarded by gateMutex_
  bool stopping_ = false;  // guarded by gateMutex_
};
