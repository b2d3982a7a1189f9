#pragma once
// Fetches the whole body of an http(s) URL in one blocking call, for the layers that want
// bytes rather than a connection (remote media sources, cover images, pictures of pages).
// Call on a global queue. Redirects are followed within http and https; certificates and
// host names are always verified. No state; any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class HTTPBodyFetch {
 public:
  struct Outcome {
    bool answered = false;  // a whole answer came; false: no connection, a stall, too large
    int64_t status = 0;     // the answer's HTTP status
    std::vector<uint8_t> body;
    std::string error;      // why there is no 2xx body; empty otherwise
    bool tooLarge = false;  // stopped at `maxBytes`
    bool timedOut = false;  // stopped at `maxSeconds`, or stalled

    bool ok() const { return error.empty(); }
  };

  // A body above `maxBytes` (0: no bound) stops the transfer, and so does a transfer longer
  // than `maxSeconds` (0: the process's ResourceLimits::requestSeconds). A source that sends nothing for a minute, or cannot be
  // connected to in 30 seconds, has failed. Bodies are taken as sent: nothing is decompressed.
  static Outcome fetch(const std::string& url, size_t maxBytes = 0, double maxSeconds = 0);
};
