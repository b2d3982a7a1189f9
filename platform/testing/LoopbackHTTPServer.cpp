/*
 * Runs an httplib server on its own thread, with two ways for a handler to be slow: a gate that
 * the test opens, and a body sent byte by byte. Both wait on one mutex and condition variable, so
 * stop() can release them before it joins the thread.
 */
#include "platform/testing/LoopbackHTTPServer.h"

#include <chrono>

#include <httplib.h>

LoopbackHTTPServer::LoopbackHTTPServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackHTTPServer::LoopbackHTTPServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {}

LoopbackHTTPServer::~LoopbackHTTPServer() { stop(); }

void LoopbackHTTPServer::start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();  // stop() is a no-op before that
}

void LoopbackHTTPServer::stop() {
  {
    std::lock_guard lock(gateMutex_);
    // Set before openGate(), whose notify_all also wakes a waiting drip.
    stopping_ = true;
  }
  openGate();
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string LoopbackHTTPServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHTTPServer::waitAtGate() {
  std::unique_lock lock(gateMutex_);
  gateCv_.wait(lock, [this] { return gateOpen_; });
}

void LoopbackHTTPServer::openGate() {
  {
    std::lock_guard lock(gateMutex_);
    gateOpen_ = true;
  }
  gateCv_.notify_all();
}

void LoopbackHTTPServer::drip(httplib::Response& res, const std::string& body, const std::string& contentType) {
  // The provider runs after the handler has returned, so it holds its own copy of `body`.
  res.set_content_provider(body.size(), contentType, [this, body](size_t offset, size_t, httplib::DataSink& sink) {
    {
      std::unique_lock lock(gateMutex_);
      // The timeout is the normal path and sends a byte; true means stopping.
      if (gateCv_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) return false;
    }
    return sink.write(body.data() + offset, 1);  // false once the client has gone
  });
}
