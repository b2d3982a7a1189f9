/*
 * Runs a share provider's authorisation and its sends as two request flows that meet in the
 * authorised flag. A page's send is checked, queued and picked up by a delayed step on the main
 * queue. That step hands it to the provider's own send, and the request's handlers then answer the
 * page, remove the request and schedule another step. Authorisation keeps its current request in
 * authorizing_; success schedules a step too, while failure empties the queue.
 */
#include "plugins/providers/ZPShare.h"

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/runtime/ClassTable.h"

namespace {
using P = ZPPluginParamHelper;
constexpr double kQueueStepDelay = 0.1;
constexpr int64_t kNotAuthenticated = 64003;

// An empty id becomes none, which the success and failure handlers take as nobody to answer.
std::optional<std::string> optionalId(const std::string& callbackId) {
  return callbackId.empty() ? std::nullopt : std::optional<std::string>(callbackId);
}

std::optional<std::string> firstText(const std::optional<std::vector<nlohmann::json>>& list) {
  return list ? P::stringValueOrNone(list->front()) : std::nullopt;
}
}  // namespace

nlohmann::json ZPShare::JSDict() {
  nlohmann::json out = {{"authenticated", authenticated_}, {"nativeClient", nativeClient_}};
  if (accessToken_) out["accessToken"] = *accessToken_;
  if (!note_.empty()) out[g_qlr_string_description] = note_;
  if (!type_.empty()) out[g_qlr_string_id] = type_;
  return out;
}

std::optional<ZPShareMessage> ZPShare::getMsgWithDict(const nlohmann::json& dict) {
  auto message = ZPShareMessage::msgWithDict(dict);
  if (!message) return std::nullopt;
  message->sendPict = firstText(message->pictures);
  message->sendThumb = firstText(message->thumbs);
  // A message with thumbnails alone sends the first of them as its picture. The reverse does not
  // hold: pictures alone leave sendThumb unset.
  if (!message->sendPict) message->sendPict = message->sendThumb;
  return message;
}

void ZPShare::authorize(const ZPMethod& command) {
  const std::string callbackId = command.callbackId();
  if (authenticated_) return toSucessCallback(callbackId, JSDict());
  authorizeWithURL(std::nullopt, optionalId(callbackId));
}

// The page gets no answer from here, and the token and flag are cleared whatever logOut returns.
void ZPShare::forbid(const ZPMethod&) {
  accessToken_.reset();
  authenticated_ = false;
  logOut();
}

// A message that cannot be read is answered at once and not queued, so each queued request has the
// payload that queueStep dereferences.
void ZPShare::send(const ZPMethod& command) {
  auto message = getMsgWithDict(command.getArgumentAtIndex(2));
  if (!message) return toErrorCallback(command.callbackId(), kShareParameterError, kShareParameterErrorText);
  auto request = std::make_shared<ZPJSRequest>();
  request->callBackID = optionalId(command.callbackId());
  request->payload = std::move(message);
  request->type = type_;
  queue_.push_back(std::move(request));
  sendNext();
}

std::string ZPShare::errorMsgWithCode(int64_t code) {
  switch (code) {
    case 64001: return VNLocalizable::devLocalizedStringForKey("User canceled sharing");
    case 640014: return VNLocalizable::devLocalizedStringForKey("Repeated verification request");
    case 640016: return VNLocalizable::devLocalizedStringForKey("User does not exist");
    default: return ZPPlugin::errorMsgWithCode(code);
  }
}

// ---- authorisation ------------------------------------------------------------------------

void ZPShare::authorizeWithURL(const std::optional<std::string>& url, const std::optional<std::string>& withCallBack) {
  if (authorizing_) {
    cancelPrevAuthorize();
    authorizing_.reset();
  }
  auto request = std::make_shared<ZPJSRequest>();
  request->callBackID = withCallBack;
  request->type = type_;
  // Weak, because this object holds the request and the request holds the handlers: a strong
  // capture would keep both alive.
  auto weak = weakAs<ZPShare>();
  request->success = [weak](ZPJSRequest& r, const std::optional<NSError>&) {
    if (auto self = weak.lock()) self->authorizeSuccess(r);
  };
  request->failure = [weak](ZPJSRequest& r, const std::optional<NSError>& error) {
    if (auto self = weak.lock()) self->authorizeFailure(r, error);
  };
  // Stored before the provider is called, so that a provider reporting at once finds its request
  // here and the handler can clear it.
  authorizing_ = request;
  authorizeWithURL(url, request);
}

void ZPShare::authorizeSuccess(ZPJSRequest& request) {
  authenticated_ = true;
  accessToken_ = getToken();
  if (request.callBackID) toSucessCallback(*request.callBackID, JSDict());
  // Compared by identity, so a late report from a replaced request does not clear the newer one.
  // It follows the last use of the request, which the reset may destroy.
  if (authorizing_.get() == &request) authorizing_.reset();
  sendNext();
}

void ZPShare::authorizeFailure(ZPJSRequest& request, const std::optional<NSError>& error) {
  authenticated_ = false;
  accessToken_.reset();
  answerError(request.callBackID, error);
  if (authorizing_.get() == &request) authorizing_.reset();
  queue_.clear();  // the waiting sends go unanswered
}

// ---- the send queue -------------------------------------------------------------------------

void ZPShare::sendNext() {
  DispatchQueue::main()->asyncAfter(kQueueStepDelay, [weak = weakAs<ZPShare>()] {
    if (auto self = weak.lock()) self->queueStep();
  });
}

void ZPShare::queueStep() {
  std::shared_ptr<ZPJSRequest> request;
  // Requests already with the provider are passed over, so several can be under way. Two sends
  // made together schedule two steps: the first starts and marks A, the second starts B even if A
  // has not reported yet.
  for (const auto& queued : queue_)
    if (!queued->sendHasPendingOperation) {
      request = queued;
      break;
    }
  if (!request) return;
  if (!authenticated_) {
    // Answered once and gone: left in the queue it would be answered at every later step
    // and hold back the sends behind it.
    dropFromQueue(*request);
    if (request->callBackID) toErrorCallback(*request->callBackID, kNotAuthenticated);
    return sendNext();
  }
  // Marked before the call, or the next step would start the same request again.
  request->sendHasPendingOperation = true;
  auto weak = weakAs<ZPShare>();
  request->success = [weak](ZPJSRequest& r, const std::optional<NSError>&) {
    if (auto self = weak.lock()) self->sendSuccess(r);
  };
  request->failure = [weak](ZPJSRequest& r, const std::optional<NSError>& error) {
    if (auto self = weak.lock()) self->sendFailure(r, error);
  };
  send(*request->payload, request);
}

void ZPShare::sendSuccess(ZPJSRequest& request) {
  if (request.callBackID) toSucessCallback(*request.callBackID, int64_t{0});
  // Comes after the callback id is read, since the queue may hold the last reference to the
  // request.
  dropFromQueue(request);
  sendNext();
}

void ZPShare::sendFailure(ZPJSRequest& request, const std::optional<NSError>& error) {
  answerError(request.callBackID, error);
  dropFromQueue(request);
  sendNext();
}

void ZPShare::dropFromQueue(const ZPJSRequest& request) {
  std::erase_if(queue_, [&](const auto& queued) { return queued.get() == &request; });
}

void ZPShare::answerError(const std::optional<std::string>& callbackId, const std::optional<NSError>& error) {
  // A failure reported without an error is answered as code -1 in the ZPShare domain.
  if (callbackId) toErrorCallback(*callbackId, error.value_or(NSError::make("ZPShare", -1)));
}

void registerZPShare(ClassTable& table) { table.add<ZPShare>("ZPShare", "ZPPlugin"); }
