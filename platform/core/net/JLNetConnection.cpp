#include "platform/core/net/JLNetConnection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cctype>
#include <exception>
#include <string_view>

#include <strings.h>

#include <curl/curl.h>

#include "platform/core/net/JLNetConnectionDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
// Body pieces are handed on when the socket has nothing more for now, or once they are as
// large as everything handed on before: a fast body then costs O(log n) pieces, so a
// delegate that looks at the whole body on each piece stays linear, and slow streams are
// still passed on as they come.
constexpr size_t kMinPiece = 64 * 1024;

void initCurlOnce() {
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

bool isToken(const std::string& text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

bool isSafeHeaderValue(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Positive seconds as curl's milliseconds, at least 1 and no more than a year.
long milliseconds(double seconds) {
  return static_cast<long>(std::clamp(std::ceil(seconds * 1000), 1.0, 365.0 * 24 * 3600 * 1000));
}

NSError urlError(int64_t code, const std::string& description) {
  return NSError::make(kURLErrorDomain, code, description);
}

NSError errorForCurl(CURLcode code, const char* detail) {
  std::string text = detail && *detail ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return urlError(-1001, "The request timed out. (" + text + ")");
    case CURLE_COULDNT_RESOLVE_HOST: return urlError(-1003, "A server with the specified hostname could not be found. (" + text + ")");
    case CURLE_COULDNT_CONNECT: return urlError(-1004, "Could not connect to the server. (" + text + ")");
    case CURLE_UNSUPPORTED_PROTOCOL: return urlError(-1002, "unsupported URL (" + text + ")");
    case CURLE_URL_MALFORMAT: return urlError(-1000, "bad URL (" + text + ")");
    case CURLE_TOO_MANY_REDIRECTS: return urlError(-1007, "too many HTTP redirects");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
      return urlError(-1202, "The certificate for this server is invalid. (" + text + ")");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return urlError(-1005, "The network connection was lost. (" + text + ")");
    default: return urlError(-1, text);
  }
}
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

// One run's curl state. `multi` lives as long as the transfer, so abort() may wake it.
struct JLNetConnection::Transfer {
  uint64_t run = 0;
  Request request;
  std::atomic<bool> cancelled{false};
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

  // connection thread only
  JLNetConnection* connection = nullptr;
  NSHTTPURLResponse head;
  bool headComplete = false;
  bool headDelivered = false;
  std::vector<uint8_t> pending;
  size_t deliveredBytes = 0;
  bool bodyTooLong = false;

  Transfer() : multi(curl_multi_init()), easy(curl_easy_init()) {}
  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (headers) curl_slist_free_all(headers);
  }
  void cancel() {
    cancelled = true;
    if (multi) curl_multi_wakeup(multi);
  }
};

struct TransferCallbacks {
  using Transfer = JLNetConnection::Transfer;

  static void deliverHead(Transfer& t) {
    if (t.headDelivered) return;
    t.headDelivered = true;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    char* url = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url);
    NSHTTPURLResponse response = t.head;
    response.statusCode = status;
    response.expectedContentLength = length >= 0 ? length : -1;
    response.URL = url ? url : "";
    t.connection->deliver(t.run, [&](JLNetConnectionDelegate& d, JLNetConnection& c) { d.netConnection(c, response); });
  }

  static void flush(Transfer& t) {
    if (t.pending.empty()) return;
    std::vector<uint8_t> piece;
    piece.swap(t.pending);
    t.deliveredBytes += piece.size();
    t.connection->deliver(t.run, [&](JLNetConnectionDelegate& d, JLNetConnection& c) { d.netConnection(c, piece); });
  }

  // A response that curl answers itself (continue, a redirect it follows, an auth challenge
  // it retries with the credentials) is not the one the delegate gets.
  static bool isFinalHead(Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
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
    if (t.pending.empty()) t.pending.reserve(std::max(kMinPiece, t.deliveredBytes) + length);  // one block per piece
    t.pending.insert(t.pending.end(), data, data + length);
    if (t.pending.size() >= std::max(kMinPiece, t.deliveredBytes)) flush(t);
    return t.cancelled ? 0 : length;
  }

  static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled ? 1 : 0;
  }
};

JLNetConnection::JLNetConnection() { initCurlOnce(); }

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
  if (!t.multi || !t.easy) return fail(urlError(-1, "cannot make an HTTP request"));
  if (!r.url || r.url->empty()) return fail(urlError(-1002, "unsupported URL"));
  const std::string method = r.method.empty() ? "GET" : r.method;
  if (!isToken(method)) return fail(urlError(-1000, "bad HTTP method"));

  CURL* easy = t.easy;
  curl_easy_setopt(easy, CURLOPT_URL, r.url->c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (r.caFile) curl_easy_setopt(easy, CURLOPT_CAINFO, r.caFile->c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferCallbacks::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferCallbacks::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
  if (r.timeout > 0) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(r.timeout));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, (milliseconds(r.timeout) + 999) / 1000);
  }
  if (r.resourceTimeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(r.resourceTimeout));
  if (r.user) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, r.user->c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, r.password ? r.password->c_str() : "");
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);  // sent only when the server asks
  }

  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    static const uint8_t kEmpty = 0;
    const uint8_t* bytes = r.body && !r.body->empty() ? r.body->data() : &kEmpty;
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body ? r.body->size() : 0));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes);
  }
  for (const auto& [name, value] : r.headerFields) {
    // A name or value that could end the line would let a page forge further fields.
    if (!isToken(name) || !isSafeHeaderValue(value)) {
      SystemLog::write("net connection: dropped an invalid header field");
      continue;
    }
    t.headers = curl_slist_append(t.headers, (name + (value.empty() ? ";" : ": " + value)).c_str());
  }
  t.headers = curl_slist_append(t.headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

  curl_multi_add_handle(t.multi, easy);
  int running = 1;
  while (!t.cancelled) {
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) break;
    if (!running) break;
    int ready = 0;
    curl_multi_poll(t.multi, nullptr, 0, 0, &ready);
    if (ready == 0) {
      TransferCallbacks::flush(t);  // the socket is quiet: hand on what came
      curl_multi_poll(t.multi, nullptr, 0, 1000, nullptr);
    }
  }
  if (t.cancelled) return;

  CURLcode result = CURLE_OK;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(t.multi, &left))
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  if (t.bodyTooLong) return fail(urlError(-1103, "resource exceeds maximum size"));
  if (result != CURLE_OK) return fail(errorForCurl(result, t.errorText));
  TransferCallbacks::deliverHead(t);
  TransferCallbacks::flush(t);
  deliver(t.run, [](JLNetConnectionDelegate& d, JLNetConnection& c) { d.netConnectionFinished(c); });
}
