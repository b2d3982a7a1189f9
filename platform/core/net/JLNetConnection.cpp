#include "platform/core/net/JLNetConnection.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include <strings.h>

#include "platform/core/net/JLNetConnectionDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/URLTransfer.h"

namespace {
// Body pieces are handed on when the socket has nothing more for now, or once they are as
// large as everything handed on before, from 64 KiB up to 1 MiB: a fast body costs few
// calls through one small buffer used again, and slow streams are still passed on as they
// come. A delegate that looks at the whole body (the XHR's messages) spaces its own looks.
constexpr size_t kMinPiece = 64 * 1024, kMaxPiece = 1024 * 1024;

NSError urlError(int64_t code, const std::string& description) { return URLTransfer::urlError(code, description); }
}  // namespace

// What one run sends: a copy of the fields taken at start().
struct JLNetConnection::Request {
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::string method;
  std::optional<std::string> url;
  std::optional<std::vector<uint8_t>> body;
  std::map<std::string, std::string> headerFields;
  double timeout = 0;
  std::optional<std::string> caFile;
  double resourceTimeout = 0;
  uint64_t maximumBodyLength = 0;
};

// One run's transfer. It lives as long as the run, so abort() may wake it.
struct JLNetConnection::Transfer {
  uint64_t run = 0;
  Request request;
  std::atomic<bool> cancelled{false};
  URLTransfer loop;

  // connection thread only
  JLNetConnection* connection = nullptr;
  NSHTTPURLResponse head;
  bool headComplete = false;
  bool headDelivered = false;
  std::vector<uint8_t> pending;
  size_t deliveredBytes = 0;
  bool bodyTooLong = false;

  void cancel() {
    cancelled = true;
    loop.cancel();
  }
};

struct TransferCallbacks {
  using Transfer = JLNetConnection::Transfer;

  static void deliverHead(Transfer& t) {
    if (t.headDelivered) return;
    t.headDelivered = true;
    NSHTTPURLResponse response = t.head;
    response.statusCode = t.loop.statusCode();
    response.expectedContentLength = t.loop.expectedContentLength();
    response.URL = t.loop.effectiveURL();
    t.connection->deliver(t.run, [&](JLNetConnectionDelegate& d, JLNetConnection& c) { d.netConnection(c, response); });
  }

  static void flush(Transfer& t) {
    if (t.pending.empty()) return;
    t.deliveredBytes += t.pending.size();
    t.connection->deliver(t.run, [&](JLNetConnectionDelegate& d, JLNetConnection& c) { d.netConnection(c, t.pending); });
    t.pending.clear();  // delivered: its room serves the next piece, with no fresh pages to fault in
  }

  // A response that curl answers itself (continue, a redirect it follows, an auth challenge
  // it retries with the credentials) is not the one the delegate gets.
  static bool isFinalHead(Transfer& t) {
    const int64_t status = t.loop.statusCode();
    if (status >= 100 && status < 200) return false;
    if (status >= 300 && status < 400 && status != 304 && !t.head.valueForHTTPHeaderField("Location").empty())
      return false;  // followed; if it is not, its body or end delivers this head
    if ((status == 401 || status == 407) && t.request.user) return false;  // decided by the body's arrival
    return true;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t.cancelled) return 0;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
      t.head = NSHTTPURLResponse();
      t.headComplete = false;
    } else if (line.empty()) {
      t.headComplete = true;
      if (!t.headDelivered && isFinalHead(t)) deliverHead(t);
    } else if (auto colon = line.find(':'); colon != std::string::npos && !t.headComplete) {
      std::string name = line.substr(0, colon);
      size_t begin = line.find_first_not_of(" \t", colon + 1);
      std::string value = begin == std::string::npos ? "" : line.substr(begin);
      t.head.addHeaderField(name, value);
      if (strcasecmp(name.c_str(), "Content-Type") == 0) t.head.setContentType(value);
    }
    return length;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t.cancelled) return 0;
    deliverHead(t);
    const uint64_t limit = t.request.maximumBodyLength;
    if (limit > 0 && t.deliveredBytes + t.pending.size() + length > limit) {
      t.bodyTooLong = true;
      return 0;  // curl stops the transfer
    }
    const size_t pieceSize = std::clamp(t.deliveredBytes, kMinPiece, kMaxPiece);
    if (t.pending.empty()) t.pending.reserve(pieceSize + length);  // one block per piece
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);  // copied as one block, not char by char
    t.pending.insert(t.pending.end(), bytes, bytes + length);
    if (t.pending.size() >= pieceSize) flush(t);
    return t.cancelled ? 0 : length;
  }

  static void onQuiet(void* user) { flush(*static_cast<Transfer*>(user)); }  // hand on what came
};

JLNetConnection::JLNetConnection() = default;

JLNetConnection::~JLNetConnection() {
  std::lock_guard lock(deliveryMutex_);
  if (transfer_) transfer_->cancel();
}

using HeaderFields = std::map<std::string, std::string>;
#define JL_FIELD(Type, getter, setter, member)    \
  Type JLNetConnection::getter() const {          \
    std::lock_guard lock(fieldsMutex_);           \
    return member;                                \
  }                                               \
  void JLNetConnection::setter(Type value) {      \
    std::lock_guard lock(fieldsMutex_);           \
    member = std::move(value);                    \
  }
JL_FIELD(std::optional<std::string>, user, setUser, user_)
JL_FIELD(std::optional<std::string>, password, setPassword, password_)
JL_FIELD(std::string, HTTPMethod, setHTTPMethod, method_)
JL_FIELD(std::optional<std::string>, URL, setURL, url_)
JL_FIELD(std::optional<std::vector<uint8_t>>, HTTPBody, setHTTPBody, body_)
JL_FIELD(HeaderFields, allHTTPHeaderFields, setAllHTTPHeaderFields, headerFields_)
JL_FIELD(double, timeoutInterval, setTimeoutInterval, timeout_)
JL_FIELD(double, timeoutIntervalForResource, setTimeoutIntervalForResource, resourceTimeout_)
JL_FIELD(uint64_t, maximumBodyLength, setMaximumBodyLength, maximumBodyLength_)
JL_FIELD(bool, ESslActive, setESslActive, sslActive_)
JL_FIELD(std::optional<std::string>, CAFile, setCAFile, caFile_)
JL_FIELD(std::weak_ptr<JLNetConnectionDelegate>, delegate, setDelegate, delegate_)
#undef JL_FIELD

template <class F>
void JLNetConnection::deliver(uint64_t run, F&& call) {
  std::lock_guard lock(deliveryMutex_);
  if (run != currentRun_) return;
  auto delegate = this->delegate().lock();
  if (!delegate) return;
  try {
    call(*delegate, *this);
  } catch (const std::exception& e) {
    SystemLog::write(std::string("net connection: delegate failed: ") + e.what());
  } catch (...) {
    SystemLog::write("net connection: delegate failed");
  }
}

void JLNetConnection::start() {
  auto transfer = std::make_shared<Transfer>();
  {
    std::lock_guard lock(fieldsMutex_);
    transfer->request = Request{user_,    password_, method_,         url_,           body_, headerFields_,
                                timeout_, caFile_,   resourceTimeout_, maximumBodyLength_};
  }
  {
    std::lock_guard lock(deliveryMutex_);
    if (transfer_) transfer_->cancel();
    transfer->run = ++currentRun_;
    transfer_ = transfer;
  }
  DispatchQueue::global()->async([self = selfAs<JLNetConnection>(), transfer] { self->run(transfer); });
}

void JLNetConnection::abort() {
  std::lock_guard lock(deliveryMutex_);
  ++currentRun_;
  if (transfer_) transfer_->cancel();
  transfer_.reset();
}

void JLNetConnection::run(const std::shared_ptr<Transfer>& shared) {
  Transfer& t = *shared;
  t.connection = this;
  const Request& r = t.request;
  auto fail = [&](const NSError& error) {
    deliver(t.run, [&](JLNetConnectionDelegate& d, JLNetConnection& c) { d.netConnection(c, error); });
  };
  URLTransferRequest request;
  request.url = r.url.value_or("");
  request.method = r.method;
  request.body = r.body;
  request.headerFields = r.headerFields;
  request.user = r.user;
  request.password = r.password;
  if (r.timeout > 0) request.connectTimeout = request.stallTimeout = r.timeout;
  request.resourceTimeout = r.resourceTimeout;
  request.CAFile = r.caFile;
  const auto error = t.loop.run(request, &TransferCallbacks::onHeader, &TransferCallbacks::onBody,
                                &TransferCallbacks::onQuiet, &t);
  if (t.cancelled) return;

  if (t.bodyTooLong) return fail(urlError(-1103, "resource exceeds maximum size"));
  if (error) return fail(*error);
  TransferCallbacks::deliverHead(t);
  TransferCallbacks::flush(t);
  deliver(t.run, [](JLNetConnectionDelegate& d, JLNetConnection& c) { d.netConnectionFinished(c); });
}
