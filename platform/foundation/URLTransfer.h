#pragma once
// One HTTP(S) transfer over libcurl's multi interface: the transfer loop that the URL
// session and the core's connection share. run() drives it to its end on the calling thread
// (a global-queue task); cancel() may come from any other thread and wakes the loop. Only
// http and https are fetched, redirects included; certificates and host names are always
// verified. Every transfer has an overall time limit, its own or the process's. Owned by its
// caller; not reusable after run().
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

struct URLTransferRequest {
  std::string url;
  std::string method = "GET";
  std::optional<std::vector<uint8_t>> body;
  // Names must be tokens and values free of line ends; others are dropped (and logged).
  std::map<std::string, std::string> headerFields;
  std::optional<std::string> user;  // sent only when the server asks
  std::optional<std::string> password;
  double connectTimeout = 0;   // seconds to connect; 0: libcurl's
  double stallTimeout = 0;     // seconds without a byte after which it fails; 0: none
  double resourceTimeout = 0;  // seconds the whole transfer may take; 0: ResourceLimits::requestSeconds
  long maximumRedirects = 16;
  std::optional<std::string> CAFile;  // authorities to trust instead of the system's
};

class URLTransfer {
 public:
  // Receive a header line (with its line end) or a body piece, shaped as libcurl's own
  // write callbacks: answering anything but `count` (the byte count, size is 1) stops the
  // transfer.
  using Receive = size_t (*)(char* data, size_t size, size_t count, void* user);
  // Called when the socket has nothing more for now.
  using Quiet = void (*)(void* user);

  URLTransfer();
  ~URLTransfer();
  URLTransfer(const URLTransfer&) = delete;
  URLTransfer& operator=(const URLTransfer&) = delete;

  // Runs the request to its end. Answers no error on a whole answer (whatever its status);
  // an NSURLErrorDomain error otherwise: -1000 bad URL or method, -1001 timed out, -1002
  // not http(s), -1003 no such host, -1004 no connection, -1005 connection lost, -1007 too
  // many redirects, -1202 a certificate refused, -999 cancelled, -1 anything else (a
  // callback that stopped the transfer, say).
  std::optional<NSError> run(const URLTransferRequest& request, Receive header, Receive body, Quiet quiet, void* user);
  void cancel();
  bool isCancelled() const;

  // What the answer told so far: the last response's status, its declared body length (-1
  // when none) and the URL it came from after redirects.
  int64_t statusCode() const;
  int64_t expectedContentLength() const;
  std::string effectiveURL() const;

  static bool isToken(const std::string& text);
  static NSError urlError(int64_t code, const std::string& description);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
