#include "platform/media/MediaURLLoader.h"

#include <curl/curl.h>

#include "platform/media/AVPlayerItem.h"

namespace {

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::vector<uint8_t>*>(user);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

}  // namespace

Result<std::vector<uint8_t>> MediaURLLoader::load(const std::string& url) {
  std::vector<uint8_t> body;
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
  const CURLcode rc = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  if (rc != CURLE_OK) return NSError::make(NSURLErrorDomain, NSURLErrorCannotConnectToHost, curl_easy_strerror(rc));
  if (status < 200 || status >= 300)
    return NSError::make(NSURLErrorDomain, NSURLErrorBadServerResponse, "HTTP status " + std::to_string(status));
  return body;
}

