#include "platform/media/MediaURLLoader.h"

#include <algorithm>

#include <curl/curl.h>

#include "platform/foundation/ResourceLimits.h"

#include "platform/media/AVPlayerItem.h"

namespace {

struct Body {
  std::vector<uint8_t> bytes;
  uint64_t limit = 0;
  bool tooLong = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  if (body->bytes.size() + size * count > body->limit) {
    body->tooLong = true;
    return 0;  // curl stops the transfer
  }
  body->bytes.insert(body->bytes.end(), data, data + size * count);
  return size * count;
}

}  // namespace

Result<std::vector<uint8_t>> MediaURLLoader::load(const std::string& url) {
  const ResourceLimits limits = ResourceLimits::current();
  Body body;
  body.limit = static_cast<uint64_t>(limits.mediaSourceBytes);
  CURL* easy = curl_easy_init();
  if (!easy) return NSError::make(NSURLErrorDomain, NSURLErrorCannotConnectToHost, "cannot start the request");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  // A source that stalls for a minute has failed.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
  // A slow drip ends too. Bodies are taken as sent: nothing is decompressed.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(limits.mediaSourceSeconds, 86400.0) * 1000));
  const CURLcode rc = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  if (body.tooLong) return NSError::make(NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum, "the source is too large");
  if (rc == CURLE_OPERATION_TIMEDOUT) return NSError::make(NSURLErrorDomain, NSURLErrorTimedOut, curl_easy_strerror(rc));
  if (rc != CURLE_OK) return NSError::make(NSURLErrorDomain, NSURLErrorCannotConnectToHost, curl_easy_strerror(rc));
  if (status < 200 || status >= 300)
    return NSError::make(NSURLErrorDomain, NSURLErrorBadServerResponse, "HTTP status " + std::to_string(status));
  return std::move(body.bytes);
}

