#include "platform/core/net/ShortcutServer.h"

#include <thread>

#include <httplib.h>

#include "platform/foundation/SystemLog.h"

namespace {
// The page reads its options from the query and offers the shortcut to the user.
constexpr const char* kPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Shortcut</title></head>
<body><p id="name"></p>
<script>
  var options = {};
  try { options = JSON.parse(decodeURIComponent(location.search.slice(1))); } catch (e) {}
  document.getElementById("name").textContent = options.name || options.appid || "";
</script></body></html>
)HTML";
}  // namespace

struct ShortcutServer::Impl {
  httplib::Server server;
  std::thread thread;
};

ShortcutServer::ShortcutServer() : impl_(std::make_unique<Impl>()) {
  impl_->server.Get(kPath, [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
}

ShortcutServer::~ShortcutServer() { stop(); }

bool ShortcutServer::start() {
  if (isRunning()) return true;
  if (!impl_->server.bind_to_port("127.0.0.1", kPort)) {
    SystemLog::write("shortcut server: port " + std::to_string(kPort) + " is taken");
    return false;
  }
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // A stop before the listening loop began would be lost and the loop would never end.
  for (int i = 0; i < 200000 && !impl_->server.is_running(); ++i) std::this_thread::yield();
  return true;
}

void ShortcutServer::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

bool ShortcutServer::isRunning() const { return impl_->thread.joinable(); }
