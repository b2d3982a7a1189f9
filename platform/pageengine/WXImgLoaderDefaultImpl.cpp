/*
 * Loads an image from a data URL, the network or a local file, with one ImageOperation per
 * request. The sources meet in finishWithBytes, which decodes off the main thread, and successes
 * and failures alike end in answer. Since answer queues its work on the main queue even when
 * called there, the caller holds its operation before the completion can run. The cancelled and
 * answered flags are tested inside that queued block.
 */
#include "platform/pageengine/WXImgLoaderDefaultImpl.h"

#include <atomic>
#include <mutex>

#include "platform/core/net/JLNetConnection.h"
#include "platform/core/net/JLNetConnectionDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/ui/UIImage.h"

namespace {
WXImgLoaderDefaultImpl::PagePathResolver& resolver() {
  static WXImgLoaderDefaultImpl::PagePathResolver r;
  return r;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// One load: answered once, on the main queue, unless cancelled.
class ImageOperation : public WXImageOperationProtocol, public JLNetConnectionDelegate,
                       public std::enable_shared_from_this<ImageOperation> {
 public:
  explicit ImageOperation(WXImgLoaderProtocol::Completion completed) : completed_(std::move(completed)) {}

  void cancel() override {
    // The flag comes first because aborting the connection cannot stop a decode or an answer that
    // is already queued. A cancelled answer returns before its own cleanup, so the self reference
    // must be dropped here.
    cancelled_ = true;
    if (connection_) connection_->abort();
    keepAlive_.reset();
  }

  // Decodes on a global queue, answers on the main queue.
  void finishWithBytes(std::vector<uint8_t> bytes) {
    // The captured self keeps the operation alive through the decode even if the caller has let go
    // of it; data URLs and files set no keepAlive_.
    DispatchQueue::global()->async([self = shared_from_this(), bytes = std::move(bytes)] {
      auto image = UIImage::imageWithData(bytes);
      if (image) self->answer(image, std::nullopt);
      else self->answer(nullptr, NSError::make(WXImgLoaderDefaultImpl::kErrorDomain, -2, "the image cannot be decoded"));
    });
  }

  void answer(std::shared_ptr<UIImage> image, std::optional<NSError> error) {
    DispatchQueue::main()->async([self = shared_from_this(), image, error] {
      // Both flags are read on the main queue just before completing, so a cancel made there still
      // takes effect and a second report for the same load is dropped.
      if (self->cancelled_ || self->answered_) return;
      self->answered_ = true;
      if (self->completed_) self->completed_(image, error, true);
      // Dropping the self reference cannot destroy the object mid-block, as the lambda holds its
      // own.
      self->connection_.reset();
      self->keepAlive_.reset();
    });
  }

  void fetch(const std::string& url) {
    // The connection holds its delegate weakly: the load keeps itself until it answers.
    keepAlive_ = shared_from_this();
    const auto limits = ResourceLimits::current();
    connection_ = std::make_shared<JLNetConnection>();
    connection_->setURL(url);
    connection_->setMaximumBodyLength(static_cast<uint64_t>(limits.mediaSourceBytes));
    connection_->setTimeoutIntervalForResource(limits.mediaSourceSeconds);
    // Limits and delegate are in place before start, after which callbacks may arrive on the
    // connection's thread.
    connection_->setDelegate(std::weak_ptr<JLNetConnectionDelegate>(shared_from_this()));
    connection_->start();
  }

  void netConnection(JLNetConnection&, const NSHTTPURLResponse& response) override { status_ = response.statusCode; }
  void netConnection(JLNetConnection&, const std::vector<uint8_t>& data) override {
    // The body can come in several pieces, joined here in order of arrival.
    body_.insert(body_.end(), data.begin(), data.end());
  }
  void netConnectionFinished(JLNetConnection&) override {
    // A status still at 0, when no response was reported, fails here as well. The status doubles
    // as the error code.
    if (status_ < 200 || status_ >= 300) {
      answer(nullptr, NSError::make(WXImgLoaderDefaultImpl::kErrorDomain, status_, "HTTP status " + std::to_string(status_)));
      return;
    }
    finishWithBytes(std::move(body_));
  }
  void netConnection(JLNetConnection&, const NSError& error) override { answer(nullptr, error); }

 private:
  WXImgLoaderProtocol::Completion completed_;
  std::atomic<bool> cancelled_ = false;
  bool answered_ = false;                         // main queue only
  std::shared_ptr<JLNetConnection> connection_;   // main queue, then the connection's thread
  std::shared_ptr<ImageOperation> keepAlive_;     // main queue: set while a fetch runs
  int64_t status_ = 0;                            // the connection's thread
  std::vector<uint8_t> body_;                     // the connection's thread
};

std::optional<std::vector<uint8_t>> dataURLBytes(const std::string& url) {
  const auto comma = url.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::string head = url.substr(0, comma);
  // The length test keeps the subtraction from wrapping on a short head. For
  // "data:image/png;base64,AAAA" the head ends in ";base64" and "AAAA" is decoded; the marker must
  // stand last before the comma, in lower case.
  if (head.size() < 7 || head.compare(head.size() - 7, 7, ";base64") != 0) return std::nullopt;
  return NSStringEncoding::dataFromBase64String(url.substr(comma + 1));
}
}  // namespace

void WXImgLoaderDefaultImpl::setPagePathResolver(PagePathResolver r) { resolver() = std::move(r); }

std::shared_ptr<WXImageOperationProtocol> WXImgLoaderDefaultImpl::downloadImageWithURL(const std::string& url, CGRect,
                                                                                       const nlohmann::json&,
                                                                                       Completion completed) {
  // The operation must be owned by a shared pointer before answer, finishWithBytes or fetch is
  // called, because they use shared_from_this.
  auto operation = std::make_shared<ImageOperation>(std::move(completed));
  auto fail = [&](const std::string& why) { operation->answer(nullptr, NSError::make(kErrorDomain, -1, why)); };
  if (startsWith(url, "data:")) {
    auto bytes = dataURLBytes(url);
    // The limit applies to the decoded bytes, not to the longer Base64 text.
    if (!bytes || static_cast<int64_t>(bytes->size()) > ResourceLimits::current().mediaSourceBytes) fail("not a Base64 data URL");
    else operation->finishWithBytes(std::move(*bytes));
  } else if (startsWith(url, "http://") || startsWith(url, "https://")) {
    operation->fetch(url);
  } else {
    // An empty URL or a missing resolver gives no path, so nothing is opened and the load fails as
    // unreadable.
    auto path = url.empty() || !resolver() ? std::nullopt : resolver()(url);
    auto bytes = path ? readFileBytes(*path) : std::nullopt;
    if (!bytes) fail("cannot read " + url);
    else operation->finishWithBytes(std::move(*bytes));
  }
  // Returned after a failure too, whose completion is then still waiting on the main queue.
  return operation;
}
