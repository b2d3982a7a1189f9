/*
 * Runs one transfer on the caller's thread and turns its result into an Outcome. collect() appends
 * each piece straight to the Outcome's body through Sink, and refuses a piece that would pass the
 * bound; the flag it sets lets fetch() tell that refusal from other failures.
 */
#include "platform/core/net/HTTPBodyFetch.h"

#include <algorithm>

#include "platform/foundation/URLTransfer.h"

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

// Claims every byte, since a smaller count would abort the transfer.
size_t skipHeader(char*, size_t size, size_t count, void*) { return size * count; }
}  // namespace

HTTPBodyFetch::Outcome HTTPBodyFetch::fetch(const std::string& url, size_t maxBytes, double maxSeconds) {
  Outcome out;
  Sink sink{&out.body, maxBytes};
  URLTransferRequest request;
  request.url = url;
  request.maximumRedirects = 20;
  request.connectTimeout = 30;
  request.stallTimeout = 60;
  // Capped at one day: 100000 becomes 86400.
  if (maxSeconds > 0) request.resourceTimeout = std::min(maxSeconds, 86400.0);
  URLTransfer transfer;
  if (auto error = transfer.run(request, &skipHeader, &collect, nullptr, &sink)) {
    out.body.clear();
    out.error = sink.tooLarge ? "the body is too large" : error->localizedDescription();
    out.tooLarge = sink.tooLarge;
    out.timedOut = error->code == -1001;
    return out;
  }
  const int64_t status = transfer.statusCode();
  out.answered = true;
  out.status = status;
  if (status < 200 || status >= 300) {
    // An error page's body is dropped, though `answered` and `status` stay set.
    out.body.clear();
    out.error = "HTTP status " + std::to_string(status);
  }
  return out;
}
