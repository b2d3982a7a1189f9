#include "platform/media/MediaURLLoader.h"

#include "platform/core/net/HTTPBodyFetch.h"
#include "platform/media/AVPlayerItem.h"

Result<std::vector<uint8_t>> MediaURLLoader::load(const std::string& url) {
  auto fetched = HTTPBodyFetch::fetch(url);
  if (!fetched.answered) return NSError::make(NSURLErrorDomain, NSURLErrorCannotConnectToHost, fetched.error);
  if (!fetched.ok()) return NSError::make(NSURLErrorDomain, NSURLErrorBadServerResponse, fetched.error);
  return std::move(fetched.body);
}
