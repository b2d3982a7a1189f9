#include "platform/core/net/HTTPBodyFetch.h"

#include <algorithm>
#include <memory>

#include <curl/curl.h>

namespace {
struct Sink {
  std::vector<uint8_t>* body;
  size_t maxBytes;
  bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->maxBytes && sink->body->size() + n > sink->maxBytes) {
    sink->tooLarge = true;
    return 0;  // aborts the transfer
  }
  sink->body->insert(sink->body->end(), data, data + n);
  return n;
}
}  // namespace

HTTPBodyFetch::Outcome HTTPBodyFetch::fetch(const std::string& url, size_t maxBytes, double maxSeconds) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  Outcome out;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(initialised ? curl_easy_init() : nullptr, curl_easy_cleanup);
  if (!curl) {
    out.error = "cannot start the request";
    return out;
  }
  Sink sink{&out.body, maxBytes};
  CURL* easy = curl.get();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
  if (maxBytes) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  if (maxSeconds > 0)
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(maxSeconds, 86400.0) * 1000));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  const CURLcode rc = curl_easy_perform(easy);
  if (rc != CURLE_OK) {
    out.body.clear();
    out.error = curl_easy_strerror(rc);
    out.tooLarge = sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
    out.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
    return out;
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  out.answered = true;
  out.status = status;
  if (status < 200 || status >= 300) {
    out.body.clear();
    out.error = "HTTP status " + std::to_string(status);
  }
  return out;
}
