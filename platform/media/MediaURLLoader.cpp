/*
 * Makes one blocking fetch within the size and time limits read at the start of the call, then
 * returns either its body or a single error.
 */
#include "platform/media/MediaURLLoader.h"

#include "platform/core/net/HTTPBodyFetch.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/media/AVPlayerItem.h"

Result<std::vector<uint8_t>> MediaURLLoader::load(const std::string& url) {
  const ResourceLimits limits = ResourceLimits::current();
  auto fetched =
      HTTPBodyFetch::fetch(url, static_cast<size_t>(limits.mediaSourceBytes), limits.mediaSourceSeconds);
  // The specific causes are tested before the general ones, so the error names the closest reason.
  if (fetched.tooLarge)
    return NSError::make(NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum, "the source is too large");
  if (fetched.timedOut) return NSError::make(NSURLErrorDomain, NSURLErrorTimedOut, fetched.error);
  if (!fetched.answered) return NSError::make(NSURLErrorDomain, NSURLErrorCannotConnectToHost, fetched.error);
  if (!fetched.ok()) return NSError::make(NSURLErrorDomain, NSURLErrorBadServerResponse, fetched.error);
  return std::move(fetched.body);
}
