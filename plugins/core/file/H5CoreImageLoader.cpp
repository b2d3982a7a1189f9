#include "plugins/core/file/H5CoreImageLoader.h"

#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "plugins/core/file/H5CoreImageLoaderDelegate.h"
#include "plugins/core/file/ImageInfo.h"

namespace {
constexpr size_t kMaxBytes = 64u << 20;

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  const size_t n = size * count;
  if (out->size() + n > kMaxBytes) return 0;  // aborts the transfer
  out->insert(out->end(), data, data + n);
  return n;
}

// The bytes at `url`, or the reason there are none.
std::optional<std::vector<uint8_t>> download(const std::string& url, std::string& error) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return error = "no transfer", std::nullopt;
  std::vector<uint8_t> body;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 20L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBytes));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) return error = curl_easy_strerror(rc), std::nullopt;
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) return error = "HTTP status " + std::to_string(status), std::nullopt;
  return body;
}
}  // namespace

H5CoreImageLoader& H5CoreImageLoader::shared() {
  static H5CoreImageLoader loader;
  return loader;
}

void H5CoreImageLoader::loadImage(const std::string& url, const std::optional<std::string>& savePath,
                                  std::weak_ptr<H5CoreImageLoaderDelegate> delegate, const nlohmann::json& withUserInfo) {
  DispatchQueue::global()->async([url, savePath, delegate, userInfo = withUserInfo] {
    std::string error;
    auto data = download(url, error);
    if (data && savePath && !writeFileAtomically(*savePath, data->data(), data->size())) {
      error = "cannot save to " + *savePath;
      data.reset();
    }
    auto listener = delegate.lock();
    if (!listener) return;
    if (!data) return listener->imageloadError(error, userInfo);
    listener->imageLoaded(*data, savePath.value_or(""), ImageInfo::imageFormatOf(*data), userInfo);
  });
}
