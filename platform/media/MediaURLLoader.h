#pragma once
// Loads the whole body of an http(s) URL for the media stand-ins (remote player sources,
// cover images). Blocking: call on a global queue. No state.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

class MediaURLLoader {
 public:
  // The body of a 2xx answer; otherwise an NSURLErrorDomain error. Only http and https.
  // A body longer than ResourceLimits' mediaSourceBytes, or a download that takes longer
  // than its mediaSourceSeconds, fails.
  static Result<std::vector<uint8_t>> load(const std::string& url);
};
