/*
 * Sends one form POST and turns its outcome into a single callback on the main queue. post()
 * encodes the parameters and hands them to a FormRequest, which acts as the connection's delegate,
 * gathers the body and parses it once the connection finishes. Whichever ending comes first calls
 * finish(), and done_ makes later calls return without effect.
 */
#include "platform/core/net/JLNetFormPost.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/core/base/VNURLEncode.h"
#include "platform/core/net/JLNetConnection.h"
#include "platform/core/net/JLNetConnectionDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSError.h"

namespace {
// Form answers are small; anything far larger is not one.
constexpr size_t kMaxAnswerBytes = 1 << 20;

// One POST, alive while its connection runs; collects the body on the connection's thread.
class FormRequest : public JLNetConnectionDelegate, public std::enable_shared_from_this<FormRequest> {
 public:
  FormRequest(JLNetFormPost::Success success, JLNetFormPost::Failure failure)
      : success_(std::move(success)), failure_(std::move(failure)) {}

  void start(const std::string& url, const std::string& body) {
    connection_ = std::make_shared<JLNetConnection>();
    connection_->setURL(url);
    connection_->setHTTPMethod("POST");
    connection_->setHTTPBody(std::vector<uint8_t>(body.begin(), body.end()));
    connection_->setAllHTTPHeaderFields({{"Content-Type", "application/x-www-form-urlencoded"}});
    // The connection keeps only a weak reference, so this self-reference is what holds the request
    // after post() returns. It must be set before start(), whose calls may arrive on another
    // thread at once.
    self_ = shared_from_this();
    connection_->setDelegate(weak_from_this());
    connection_->start();
  }

  // The status is not looked at: an error status with a JSON body still goes to the success
  // callback.
  void netConnection(JLNetConnection&, const NSHTTPURLResponse&) override {}
  void netConnection(JLNetConnection& connection, const std::vector<uint8_t>& data) override {
    std::lock_guard lock(mutex_);
    if (done_) return;
    // Checked before appending, so bytes_ stays within the limit: exactly 1048576 bytes pass, one
    // more fails with -1.
    if (bytes_.size() + data.size() > kMaxAnswerBytes) {
      connection.abort();
      return finish(std::nullopt, NSError::make("JLNetFormPost", -1, "the answer is too large"));
    }
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  void netConnectionFinished(JLNetConnection&) override {
    std::lock_guard lock(mutex_);
    if (done_) return;
    // The last argument turns exceptions off, so bad input, an empty body included, comes back as
    // a discarded value.
    auto answer = nlohmann::json::parse(bytes_.begin(), bytes_.end(), nullptr, false);
    if (answer.is_discarded())
      return finish(std::nullopt, NSError::make("NSCocoaErrorDomain", 3840,
                                                "The data couldn't be read because it isn't in the correct format."));
    finish(std::move(answer), std::nullopt);
  }
  void netConnection(JLNetConnection&, const NSError& didFailWithError) override {
    std::lock_guard lock(mutex_);
    if (!done_) finish(std::nullopt, didFailWithError);
  }

 private:
  // Called once, under mutex_; the callbacks and the last hold go to the main queue.
  void finish(std::optional<nlohmann::json> answer, std::optional<NSError> error) {
    done_ = true;
    // Moving self_ into the block breaks the self-reference; the block then keeps the request and
    // its callbacks alive until they have run.
    DispatchQueue::main()->async([self = std::move(self_), answer = std::move(answer), error = std::move(error)] {
      if (answer && self->success_) self->success_(*answer);
      if (error && self->failure_) self->failure_(*error);
    });
  }

  JLNetFormPost::Success success_;
  JLNetFormPost::Failure failure_;
  std::shared_ptr<JLNetConnection> connection_;
  std::shared_ptr<FormRequest> self_;  // until finished
  std::mutex mutex_;
  std::vector<uint8_t> bytes_;  // guarded by mutex_
  bool done_ = false;           // guarded by mutex_
};
}  // namespace

std::string JLNetFormPost::formBody(const Parameters& parameters) {
  std::string body;
  for (const auto& [name, value] : parameters) {
    // Every pair adds at least "=", so a non-empty body means a pair came before. Repeated names
    // are all kept.
    if (!body.empty()) body += '&';
    body += URLEncodedStringEx(name) + "=" + URLEncodedStringEx(value);
  }
  return body;
}

void JLNetFormPost::post(const std::string& url, const Parameters& parameters, Success success, Failure failure) {
  auto request = std::make_shared<FormRequest>(std::move(success), std::move(failure));
  request->start(url, formBody(parameters));
}
