#include "plugins/core/xhr/ZPXHRConnection.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/core/base/CallbackText.h"
#include "platform/core/base/QLRXHRStringConstants.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "plugins/core/xhr/ZPXHR.h"

namespace {
// A body message's answer, the text as toSucessCallback writes it (keys in order, kept),
// with the body's text put in as the decoder keeps it: a large body is not copied into a
// JSON value and escaped again for each message, nor copied into each message at all (the
// message shares the decoder's block).
CallbackText bodyAnswer(const ZPXHRTextDecoder* decoded, uint64_t received) {
  std::string head, tail;
  head.reserve(64);
  tail.reserve(64);
  head.append(R"({"status":1,"message":{")").append(g_qlr_string_readyState).append("\":3,");
  if (decoded) {
    head.append("\"").append(g_qlr_string_responseText).append("\":\"");
    tail.append("\",");
  }
  tail.append("\"").append(g_qlr_string_revSize).append("\":").append(std::to_string(received));
  tail.append(R"(},"keepCallback":true})");
  if (!decoded) return CallbackText(head + tail);
  return CallbackText(std::move(head), decoded->sharedBlock(), decoded->textAsJSONStringContent().size(),
                      std::move(tail));
}

// Body messages carry the whole text so far, so they are sent only when the body has grown
// by at least what the last one held (and this much at first), and once more at the end:
// the text sent stays within a few times the body, however it arrives.
constexpr uint64_t kFirstBodyMessage = 32 * 1024;
// What a body without a limit reserves at most from its declared length.
constexpr uint64_t kUnboundedReserve = 16 * 1024 * 1024;
}  // namespace

void ZPXHRConnection::init() { setDelegate(std::static_pointer_cast<JLNetConnectionDelegate>(selfAs<ZPXHRConnection>())); }

std::string ZPXHRConnection::UUID() const {
  std::lock_guard lock(mutex_);
  return UUID_;
}
void ZPXHRConnection::setUUID(std::string uuid) {
  std::lock_guard lock(mutex_);
  UUID_ = std::move(uuid);
}
void ZPXHRConnection::setBridge(std::weak_ptr<ZPPlugin> bridge) {
  std::lock_guard lock(mutex_);
  bridge_ = std::move(bridge);
}
std::string ZPXHRConnection::mCallbackid() const {
  std::lock_guard lock(mutex_);
  return mCallbackid_;
}
void ZPXHRConnection::setMCallbackid(std::string callbackId) {
  std::lock_guard lock(mutex_);
  mCallbackid_ = std::move(callbackId);
}
int64_t ZPXHRConnection::contentLength() const {
  std::lock_guard lock(mutex_);
  return contentLength_;
}
std::string ZPXHRConnection::overrideMimeType() const {
  std::lock_guard lock(mutex_);
  return overrideMimeType_;
}
void ZPXHRConnection::setOverrideMimeType(const std::string& mimeType) {
  std::lock_guard lock(mutex_);
  overrideMimeType_ = lowercaseString(mimeType);
}
std::optional<std::string> ZPXHRConnection::responseText() const {
  std::lock_guard lock(mutex_);
  if (received_ == 0 || !decoder_.decodes()) return std::nullopt;
  return decoder_.text();
}
int64_t ZPXHRConnection::textEncoding() const {
  std::lock_guard lock(mutex_);
  return decoder_.encoding();
}
int64_t ZPXHRConnection::statusCode() const {
  std::lock_guard lock(mutex_);
  return statusCode_;
}
uint64_t ZPXHRConnection::receivedLength() const {
  std::lock_guard lock(mutex_);
  return received_;
}
uint64_t ZPXHRConnection::openCount() const {
  std::lock_guard lock(mutex_);
  return opens_;
}
uint64_t ZPXHRConnection::openCountAtSend() const {
  std::lock_guard lock(mutex_);
  return opensAtSend_;
}

void ZPXHRConnection::open() {
  std::lock_guard lock(mutex_);
  ++opens_;
  received_ = 0;
  messagedLength_ = 0;
  decoder_.reset(ZPXHRTextDecoder::UTF8);
}

void ZPXHRConnection::send() {
  {
    std::lock_guard lock(mutex_);
    opensAtSend_ = opens_;
    statusCode_ = 0;
    contentLength_ = 0;
    received_ = 0;
    messagedLength_ = 0;
    decoder_.reset(ZPXHRTextDecoder::UTF8);
  }
  start();
}

void ZPXHRConnection::abort() {
  JLNetConnection::abort();  // first: once it returns, no message of the request is on its way
  std::lock_guard lock(mutex_);
  mCallbackid_.clear();
  contentLength_ = 0;
  received_ = 0;
  messagedLength_ = 0;
  decoder_.reset(ZPXHRTextDecoder::UTF8);
}

void ZPXHRConnection::post(const std::string& callbackId, const nlohmann::json& message, bool keep) {
  std::shared_ptr<ZPPlugin> bridge;
  {
    std::lock_guard lock(mutex_);
    bridge = bridge_.lock();
  }
  if (bridge) bridge->toSucessCallback(callbackId, message, keep);
}

void ZPXHRConnection::netConnection(JLNetConnection&, const NSHTTPURLResponse& response) {
  nlohmann::json message;
  std::string callbackId;
  // Room for the declared length, never beyond what the request may receive.
  const uint64_t limit = maximumBodyLength() > 0 ? maximumBodyLength() : kUnboundedReserve;
  {
    std::lock_guard lock(mutex_);
    statusCode_ = response.statusCode;
    contentLength_ = response.expectedContentLength >= 0 ? response.expectedContentLength : 0;
    auto encoding = ZPXHRTextDecoder::UTF8;
    if (overrideMimeType_.find("gbk") != std::string::npos || overrideMimeType_.find("gb2312") != std::string::npos)
      encoding = ZPXHRTextDecoder::GB18030;
    else if (lowercaseString(response.textEncodingName) == "gbk")
      encoding = ZPXHRTextDecoder::GB18030;
    decoder_.reset(encoding);
    decoder_.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(contentLength_), limit)));
    message = {{g_qlr_string_readyState, 3},
               {g_qlr_string_status, statusCode_},
               {g_qlr_string_header, response.allHeaderFields},
               {g_qlr_string_statusText, NSHTTPURLResponse::localizedStringForStatusCode(statusCode_)},
               {"lengthComputable", response.expectedContentLength >= 0},
               {g_qlr_string_totalSize, contentLength_}};
    callbackId = mCallbackid_;
  }
  post(callbackId, message, true);
}

void ZPXHRConnection::netConnection(JLNetConnection&, const std::vector<uint8_t>& piece) {
  {
    std::lock_guard lock(mutex_);
    received_ += piece.size();
    decoder_.append(piece.data(), piece.size());
    if (received_ - messagedLength_ < std::max(kFirstBodyMessage, messagedLength_)) return;
  }
  postBody();
}

void ZPXHRConnection::postBody() {
  CallbackText answer;
  std::string callbackId;
  std::shared_ptr<ZPPlugin> bridge;
  {
    std::lock_guard lock(mutex_);
    messagedLength_ = received_;
    answer = bodyAnswer(decoder_.decodes() ? &decoder_ : nullptr, received_);
    callbackId = mCallbackid_;
    bridge = bridge_.lock();
  }
  if (bridge) bridge->toCallback(callbackId, std::move(answer));
}

void ZPXHRConnection::netConnectionFinished(JLNetConnection&) {
  bool undecodable, unsent;
  {
    std::lock_guard lock(mutex_);
    undecodable = received_ > 0 && !decoder_.decodes();
    if (undecodable) statusCode_ = 406;
    unsent = received_ > messagedLength_;
  }
  if (unsent) postBody();  // the page's last body message holds the whole text
  if (undecodable) return fail();
  end();
}

void ZPXHRConnection::netConnection(JLNetConnection&, const NSError&) { fail(); }

void ZPXHRConnection::end() {
  nlohmann::json message;
  std::string callbackId;
  std::shared_ptr<ZPPlugin> bridge;
  {
    std::lock_guard lock(mutex_);
    contentLength_ = static_cast<int64_t>(received_);
    message = {{g_qlr_string_readyState, 4}, {g_qlr_string_revSize, received_}};
    callbackId = mCallbackid_;
    bridge = bridge_.lock();
  }
  if (bridge) bridge->toSucessCallback(callbackId, message, false);
  abort();
  if (auto xhr = std::dynamic_pointer_cast<ZPXHR>(bridge)) xhr->connectionEnd(selfAs<ZPXHRConnection>());
}

void ZPXHRConnection::fail() {
  nlohmann::json message;
  std::string callbackId;
  std::shared_ptr<ZPPlugin> bridge;
  {
    std::lock_guard lock(mutex_);
    message = {{g_qlr_string_readyState, 4}, {g_qlr_string_status, statusCode_}, {g_qlr_string_error, true}};
    callbackId = mCallbackid_;
    bridge = bridge_.lock();
  }
  if (bridge) bridge->toSucessCallback(callbackId, message, false);
  abort();
  if (auto xhr = std::dynamic_pointer_cast<ZPXHR>(bridge)) xhr->connectionEnd(selfAs<ZPXHRConnection>());
}
