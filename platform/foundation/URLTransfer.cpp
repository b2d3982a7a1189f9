/*
 * Drives one libcurl easy handle inside its own multi handle, on the thread that calls run().
 * run() checks the request, sets the options, then alternates between letting libcurl work and
 * polling for activity, while libcurl hands header lines and body pieces to the caller's
 * callbacks. cancel() shares only an atomic flag and the multi handle with that loop. The outcome
 * is turned into an NSError, or none, and the easy handle stays alive so that the status, length
 * and final URL can still be read.
 */
#include "platform/foundation/URLTransfer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <string_view>

#include <curl/curl.h>

#include "platform/foundation/ResourceLimits.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr const char* kURLErrorDomain = "NSURLErrorDomain";

void initCurlOnce() {
  // A function-local static is initialised once even when several threads arrive together, so the
  // global set-up is not repeated.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

bool isSafeHeaderValue(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Positive seconds as curl's milliseconds, at least 1 and no more than a year.
long milliseconds(double seconds) {
  // Rounding up with a floor of 1 matters because libcurl takes 0 as its default or as no limit.
  // So 0.0004 s becomes 1 ms, and 1.5 s becomes 1500 ms.
  return static_cast<long>(std::clamp(std::ceil(seconds * 1000), 1.0, 365.0 * 24 * 3600 * 1000));
}

NSError errorForCurl(CURLcode code, const char* detail) {
  // libcurl does not fill the error buffer for every failure, so an empty one falls back to the
  // general text for the code.
  std::string text = detail && *detail ? detail : curl_easy_strerror(code);
  auto urlError = URLTransfer::urlError;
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

// `multi` lives as long as the transfer, so cancel() may wake it from another thread.
struct URLTransfer::Impl {
  std::atomic<bool> cancelled{false};
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

  // The comma operator runs the global set-up before the first handle is made. Members are
  // initialised in declaration order, so `multi` comes before `easy`.
  Impl() : multi((initCurlOnce(), curl_multi_init())), easy(curl_easy_init()) {}
  // The easy handle leaves the multi handle before either is destroyed. The header list goes last
  // because libcurl keeps a pointer to it instead of a copy.
  ~Impl() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (headers) curl_slist_free_all(headers);
  }

  static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero answer makes libcurl abort, so a cancel also takes effect while
    // curl_multi_perform is working.
    return static_cast<Impl*>(user)->cancelled ? 1 : 0;
  }
};

URLTransfer::URLTransfer() : impl_(std::make_unique<Impl>()) {}
URLTransfer::~URLTransfer() = default;

bool URLTransfer::isToken(const std::string& text) {
  if (text.empty()) return false;
  // Taken as unsigned char because isalnum is undefined for negative values, which bytes above 127
  // could otherwise give.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

NSError URLTransfer::urlError(int64_t code, const std::string& description) {
  return NSError::make(kURLErrorDomain, code, description);
}

void URLTransfer::cancel() {
  // Set before the wake-up, so a loop that wakes finds the flag already raised.
  impl_->cancelled = true;
  if (impl_->multi) curl_multi_wakeup(impl_->multi);
}

bool URLTransfer::isCancelled() const { return impl_->cancelled; }

int64_t URLTransfer::statusCode() const {
  // Stays 0 until a response has arrived.
  long status = 0;
  if (impl_->easy) curl_easy_getinfo(impl_->easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

int64_t URLTransfer::expectedContentLength() const {
  curl_off_t length = -1;
  if (impl_->easy) curl_easy_getinfo(impl_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  return length >= 0 ? length : -1;
}

std::string URLTransfer::effectiveURL() const {
  char* url = nullptr;
  if (impl_->easy) curl_easy_getinfo(impl_->easy, CURLINFO_EFFECTIVE_URL, &url);
  return url ? url : "";
}

std::optional<NSError> URLTransfer::run(const URLTransferRequest& r, Receive header, Receive body, Quiet quiet,
                                        void* user) {
  Impl& t = *impl_;
  if (!t.multi || !t.easy) return urlError(-1, "cannot make an HTTP request");
  if (r.url.empty()) return urlError(-1002, "unsupported URL");
  const std::string method = r.method.empty() ? "GET" : r.method;
  if (!isToken(method)) return urlError(-1000, "bad HTTP method");

  CURL* easy = t.easy;
  curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, r.maximumRedirects);
  // Keeps libcurl from using signals for its time-outs, which would not suit a process with many
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to name the host being contacted.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (r.CAFile) curl_easy_setopt(easy, CURLOPT_CAINFO, r.CAFile->c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, user);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, user);
  // Progress callbacks are off by default; without this line onProgress would not be called.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
  if (r.connectTimeout > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(r.connectTimeout));
  if (r.stallTimeout > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This option takes whole seconds, so the time is rounded up: 1.2 s gives 1200 ms, and (1200 +
    // 999) / 1000 is 2 s.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, (milliseconds(r.stallTimeout) + 999) / 1000);
  }
  // The idle time-out alone lets a server that drips a byte now and then hold a request for
  // ever, so each one also has a whole time.
  const double whole = r.resourceTimeout > 0 ? r.resourceTimeout : ResourceLimits::current().requestSeconds;
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(whole));
  if (r.user) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, r.user->c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, r.password ? r.password->c_str() : "");
    // Lets libcurl pick among the methods the server offers, which it learns from a first request
    // sent without the password.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }

  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    // Setting the post fields below makes the request a POST; this changes only the verb, so a PUT
    // carries its body the same way.
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    static const uint8_t kEmpty = 0;
    // A null pointer would make libcurl ask a read callback for the body, so an empty body points
    // at a static byte with size 0.
    const uint8_t* bytes = r.body && !r.body->empty() ? r.body->data() : &kEmpty;
    // The explicit size lets the body contain zero bytes. libcurl does not copy the data, so the
    // request must stay alive throughout the transfer.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body ? r.body->size() : 0));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes);
  }
  for (const auto& [name, value] : r.headerFields) {
    // A name or value that could end the line would let a page forge further fields.
    if (!isToken(name) || !isSafeHeaderValue(value)) {
      SystemLog::write("net connection: dropped an invalid header field");
      continue;
    }
    // libcurl reads "Name:" as an order to remove a field and "Name;" as a field with an empty
    // value. So X-A with "1" gives "X-A: 1", and with "" gives "X-A;".
    t.headers = curl_slist_append(t.headers, (name + (value.empty() ? ";" : ": " + value)).c_str());
  }
  // Removes the Expect field libcurl may add to requests with a body, so the upload does not pause
  // for the server's go-ahead.
  t.headers = curl_slist_append(t.headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

  curl_multi_add_handle(t.multi, easy);
  int running = 1;
  while (!t.cancelled) {
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) break;
    if (!running) break;
    int ready = 0;
    // A zero time-out only asks whether a socket is ready now. If none is, `quiet` runs before the
    // longer poll, which lasts up to a second unless activity or a wake-up ends it.
    curl_multi_poll(t.multi, nullptr, 0, 0, &ready);
    if (ready == 0) {
      if (quiet) quiet(user);
      curl_multi_poll(t.multi, nullptr, 0, 1000, nullptr);
    }
  }
  // Checked before libcurl's result, so a cancelled transfer reports -999 and not the abort that
  // onProgress caused.
  if (t.cancelled) return urlError(-999, "cancelled");

  CURLcode result = CURLE_OK;
  int left = 0;
  // The result of a finished transfer arrives as a message. An HTTP status such as 404 is still
  // CURLE_OK here, so it gives no error.
  while (CURLMsg* message = curl_multi_info_read(t.multi, &left))
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  if (result != CURLE_OK) return errorForCurl(result, t.errorText);
  return std::nullopt;
}
