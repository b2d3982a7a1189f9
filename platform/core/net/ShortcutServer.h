#pragma once
// The core's loopback page for home-screen shortcuts: serves "/mKsHotCut.html" on
// 127.0.0.1:13131 on a thread of its own until stopped. Main thread starts and stops it.
#include <memory>
#include <string>

class ShortcutServer {
 public:
  static constexpr int kPort = 13131;
  static constexpr const char* kPath = "/mKsHotCut.html";

  ShortcutServer();
  ~ShortcutServer();
  // Answers whether the server listens (another process may hold the port).
  bool start();
  void stop();
  bool isRunning() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
