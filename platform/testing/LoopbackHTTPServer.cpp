#include "platform/testing/LoopbackHTTPServer.h"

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
