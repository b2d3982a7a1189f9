// XMLHttpRequest throughput: a 50 MB body from a loopback server, fetched as a page fetches
// it, every readyState message built and delivered, two ways:
// - in process, through the XHR feature, beside a plain libcurl download into memory;
// - through vexo-app, whose host prints every message (to /dev/null), beside
//   `curl -o /dev/null`, with the app's peak memory beside the body's size.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <curl/curl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "bench/BenchEngine.h"
#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"

namespace {
constexpr size_t kBodyBytes = 50u * 1024 * 1024;

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

bool plainDownload(const std::string& url) {
  std::string body;
  body.reserve(kBodyBytes);
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  const bool ok = curl_easy_perform(easy) == CURLE_OK;
  curl_easy_cleanup(easy);
  return ok && body.size() == kBodyBytes;
}

// Whether the host's output ends with the whole body in the last body message, then the end.
bool printedWholeBody(const std::string& path) {
  std::ifstream in(path);
  std::string line, lastBody, last;
  while (std::getline(in, line)) {
    if (line.find("\"responseText\"") != std::string::npos) lastBody.swap(line);
    else last.swap(line);
  }
  auto body = nlohmann::json::parse(lastBody, nullptr, false);
  return !body.is_discarded() && body["message"].value("responseText", std::string()).size() == kBodyBytes &&
         last.find("\"readyState\":4") != std::string::npos;
}
}  // namespace

int main() {
  const std::string body(kBodyBytes, 'a');
  httplib::Server server;
  server.set_write_timeout(120);  // a loaded machine may read slowly: no cut body
  // Written in large blocks through a provider: a 50 MB set_content reply is sent several times
  // slower than curl takes it, so the server, not the clients, would set both sides' times.
  server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(body.size(), "text/plain", [&](size_t offset, size_t length, httplib::DataSink& sink) {
      return sink.write(body.data() + offset, std::min<size_t>(length, 4u << 20));
    });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";
  const int rounds = benchRounds();

  BenchScratch scratch;
  int status = 0;
  {
    BenchEngine engine(scratch.file("sandbox"));
    if (!engine.started()) {
      std::fprintf(stderr, "the engine did not start\n");
      status = 1;
    } else {
      int request = 0;
      const auto times = benchInterleaved(rounds, [&] {
        const std::string id = "r" + std::to_string(++request);
        engine.callAndWait("XMLHttpRequest", "open", {id, "GET", url});
        return engine.callAndWait("XMLHttpRequest", "send", {id, "cb"}).find("\"readyState\":4") != std::string::npos;
      }, [&] { return plainDownload(url); });
      benchRow("XHR, 50 MB body in process (bench/xhr_bench.cpp)", times, "libcurl into memory");
    }
  }

  const std::string calls = scratch.file("calls.jsonl");
  std::ofstream(calls) << nlohmann::json{{"page", "p"}, {"feature", "XMLHttpRequest"}, {"action", "open"},
                                         {"args", {"r", "GET", url}}}.dump()
                       << "\n"
                       << nlohmann::json{{"page", "p"}, {"feature", "XMLHttpRequest"}, {"action", "send"},
                                         {"args", {"r", "cb"}}}.dump()
                       << "\n";
  const std::string app = std::string(VEXO_APP_BINARY) + " --sandbox " + benchQuoted(scratch.file("host")) +
                          " --calls " + benchQuoted(calls);
  int64_t peak = 0;
  // In a subshell: the runner sends the command's own output to /dev/null.
  if (!benchRunCommand("(" + app + " > " + benchQuoted(scratch.file("printed.jsonl")) + ")", peak) ||
      !printedWholeBody(scratch.file("printed.jsonl"))) {
    std::fprintf(stderr, "vexo-app did not print the whole body\n");
    status = 1;
  }
  std::filesystem::remove(scratch.file("printed.jsonl"));
  const auto host = benchInterleaved(
      rounds, [&] { return benchRunCommand(app); },
      benchHasTool("curl") ? std::function<bool()>([&] { return benchRunCommand("curl -s -o /dev/null " + url); })
                           : nullptr);
  benchRow("XHR, 50 MB body through vexo-app, printed", host, "curl -o /dev/null");
  char peakText[32];
  std::snprintf(peakText, sizeof peakText, "%.0f MB", static_cast<double>(peak) / 1e6);
  benchValueRow("XHR, 50 MB body through vexo-app: peak memory", peakText, static_cast<double>(peak),
                "the body, 52 MB", static_cast<double>(kBodyBytes));

  server.stop();
  serving.join();
  return status;
}
