// XMLHttpRequest throughput: a 50 MB body from a loopback server, fetched through the XHR
// feature (every readyState message built and delivered to the page) and by a plain
// libcurl download into memory, side by side in one run; prints both rates and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <curl/curl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/AppRegistration.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/xhr/ZPXHR.h"

namespace {
constexpr size_t kBodyBytes = 50u * 1024 * 1024;
constexpr int kRounds = 3;

class MessageCount : public QLRCoreObserver {
 public:
  void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string&, const std::string& resultJSON) override {
    ++messages;
    bytes += resultJSON.size();
    last = resultJSON.size() < 200 ? resultJSON : last;
  }
  size_t messages = 0, bytes = 0;
  std::string last;
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

double plainDownload(const std::string& url) {
  std::string body;
  body.reserve(kBodyBytes);
  auto start = std::chrono::steady_clock::now();
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  const double elapsed = seconds(start);
  if (body.size() != kBodyBytes) std::fprintf(stderr, "plain download got %zu bytes\n", body.size());
  return elapsed;
}

double xhrDownload(ZPXHR& xhr, const std::string& url, MessageCount& count, int round) {
  const std::string id = "r" + std::to_string(round);
  auto start = std::chrono::steady_clock::now();
  xhr.open(ZPMethod{{id, "GET", url}, "bench"});
  xhr.send(ZPMethod{{id, "cb" + std::to_string(round)}, "bench"});
  RunLoop::main().runUntilIdle();
  const double elapsed = seconds(start);
  if (count.last.find("\"readyState\":4") == std::string::npos) std::fprintf(stderr, "XHR did not end: %s\n", count.last.c_str());
  return elapsed;
}
}  // namespace

int main() {
  RunLoop::main().bindToCurrentThread();
  registerAppClasses(ClassTable::shared());
  const std::string body(kBodyBytes, 'a');
  httplib::Server server;
  server.Get("/big", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";

  char folder[] = "/tmp/vexo-xhr-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  QLRCore::TEST_setLaunchArguments(QLRCoreLaunchArguments{VEXO_SOURCE_DIR "/samples/VXSample", folder, std::nullopt});
  if (!QLRCore::initEngineWihtOptions(nlohmann::json::object(), 0, {})) return 1;
  auto count = std::make_shared<MessageCount>();
  QLRCore::Instance()->setObserver(count);
  auto app = QLRCore::Instance()->appManager().getFirstApp();
  auto xhr = std::make_shared<ZPXHR>();
  xhr->initWithWebView(app->openFrame("bench"), app);

  double plainBest = 1e9, xhrBest = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    plainBest = std::min(plainBest, plainDownload(url));
    xhrBest = std::min(xhrBest, xhrDownload(*xhr, url, *count, round));
  }
  const double mb = kBodyBytes / (1024.0 * 1024.0);
  std::printf("50 MB loopback body, best of %d\n", kRounds);
  std::printf("  plain libcurl download: %8.1f MB/s (%.3f s)\n", mb / plainBest, plainBest);
  std::printf("  XHR with messages:      %8.1f MB/s (%.3f s), %zu messages per request\n", mb / xhrBest, xhrBest,
              count->messages / kRounds);
  std::printf("  ratio XHR time / plain time: %.2f\n", xhrBest / plainBest);

  xhr.reset();
  QLRCore::destoryEngine();
  server.stop();
  serving.join();
  std::filesystem::remove_all(folder);
  return 0;
}
