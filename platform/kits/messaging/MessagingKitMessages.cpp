/*
 * Translates between the kit's typed requests and responses and the app's messages, which are a
 * kind plus a map of text fields. Outgoing, request finds the concrete type and writes its fields,
 * numbers as decimal text. Incoming, response picks the type by the message's kind, and readBase
 * must accept the error code before the kind's own fields are read. The auth functions are also
 * called directly by the sign-in page, so both routes build and read the same message.
 */
#include "platform/kits/messaging/MessagingKitMessages.h"

#include <charconv>

namespace {
// A missing field reads as empty text, so callers cannot tell it from one sent empty.
std::string field(const MessagingAppMessage& message, const std::string& key) {
  auto found = message.fields.find(key);
  return found == message.fields.end() ? std::string() : found->second;
}

// A missing error code is success; one that is no integer makes the message unreadable.
std::optional<int64_t> errorCode(const MessagingAppMessage& message) {
  // Looks the key up itself instead of calling field, because a missing code and an empty one
  // differ here: missing gives 0, empty gives no value.
  auto found = message.fields.find("errCode");
  if (found == message.fields.end()) return 0;
  int64_t code = 0;
  const std::string& text = found->second;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  // from_chars stops at the first character that does not fit, so the end must be checked too:
  // "-2" gives -2, "12x" parses 12 but stops early and is refused, "zero" and numbers beyond 64
  // bits set an error.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return code;
}

// The error fields of a response; false when they are unreadable.
bool readBase(const MessagingAppMessage& message, MessagingBaseResp& response) {
  auto code = errorCode(message);
  if (!code) return false;
  response.errCode = *code;
  response.errStr = field(message, "errStr");
  return true;
}
}  // namespace

// The casts work because MessagingBaseReq has a virtual destructor. A new request type needs its
// own branch here; without one it ends at nullopt and sendReq reports false, as happens for
// MessagingLaunchFromAppReq.
std::optional<MessagingAppRequest> MessagingKitMessages::request(const MessagingBaseReq& req, const std::string& appId,
                                                                 const std::string& universalLink) {
  if (auto* auth = dynamic_cast<const MessagingAuthReq*>(&req)) return authRequest(*auth, appId, universalLink);
  // Two app ids travel: the registered one in the request itself and the order's own as
  // "payAppId". They may differ, so neither replaces the other.
  if (auto* pay = dynamic_cast<const MessagingPayReq*>(&req))
    return MessagingAppRequest{"pay",
                               appId,
                               universalLink,
                               {{"payAppId", pay->appId},
                                {"partnerId", pay->partnerId},
                                {"prepayId", pay->prepayId},
                                {"package", pay->package},
                                {"nonceStr", pay->nonceStr},
                                {"timeStamp", std::to_string(pay->timeStamp)},
                                {"sign", pay->sign}}};
  if (auto* launch = dynamic_cast<const MessagingLaunchMiniProgramReq*>(&req))
    return MessagingAppRequest{"miniProgram",
                               appId,
                               universalLink,
                               {{"userName", launch->userName},
                                {"path", launch->path},
                                {"miniProgramType", std::to_string(launch->miniProgramType)}}};
  if (auto* send = dynamic_cast<const MessagingSendMessageReq*>(&req)) return messageRequest(*send, appId, universalLink);
  if (auto* chat = dynamic_cast<const MessagingOpenCustomerServiceReq*>(&req))
    return MessagingAppRequest{"customerService", appId, universalLink, {{"corpid", chat->corpid}, {"url", chat->url}}};
  return std::nullopt;
}

// The app logs the fields a message carries, and the sizes of its data.
MessagingAppRequest MessagingKitMessages::messageRequest(const MessagingSendMessageReq& req, const std::string& appId,
                                                         const std::string& universalLink) {
  MessagingAppRequest out{"message", appId, universalLink,
                          {{"bText", req.bText ? "1" : "0"}, {"scene", std::to_string(req.scene)}, {"text", req.text}}};
  // Without a media message just the three fields above are sent.
  if (!req.message) return out;
  const MessagingMediaMessage& m = *req.message;
  // A reference, so the assignments below fill the request that is returned.
  auto& f = out.fields;
  f["title"] = m.title;
  f["description"] = m.description;
  f["thumbBytes"] = std::to_string(m.thumbData.size());
  // A kind that matches none of the tests below, the empty one included, adds nothing beyond
  // title, description, thumbBytes and object.
  f["object"] = m.kind;
  if (m.kind == "image") f["imageBytes"] = std::to_string(m.imageData.size());
  if (m.kind == "music") {
    f["musicUrl"] = m.musicUrl;
    f["musicDataUrl"] = m.musicDataUrl;
  }
  if (m.kind == "video") {
    f["videoUrl"] = m.videoUrl;
    f["videoLowBandUrl"] = m.videoLowBandUrl;
  }
  // Shared by two kinds: a "miniProgram" message gets this field as well as the four in the block
  // below.
  if (m.kind == "web" || m.kind == "miniProgram") f["webpageUrl"] = m.webpageUrl;
  if (m.kind == "miniProgram") {
    f["userName"] = m.userName;
    f["path"] = m.path;
    f["miniProgramType"] = std::to_string(m.miniProgramType);
    f["hdImageBytes"] = std::to_string(m.hdImageData.size());
  }
  return out;
}

// The kinds match those written by request, so an answer comes back as the response type paired
// with its request. The result is a base pointer to the concrete type, which the receiver recovers
// with dynamic_cast.
std::unique_ptr<MessagingBaseResp> MessagingKitMessages::response(const MessagingAppMessage& message) {
  if (message.kind == "auth") {
    auto auth = authResponse(message);
    return auth ? std::make_unique<MessagingAuthResp>(std::move(*auth)) : nullptr;
  }
  if (message.kind == "pay") {
    auto pay = std::make_unique<MessagingPayResp>();
    if (!readBase(message, *pay)) return nullptr;
    pay->returnKey = field(message, "returnKey");
    return pay;
  }
  // These two carry no fields beyond the base ones, but keep separate types so the delegate can
  // tell them apart.
  if (message.kind == "message" || message.kind == "customerService") {
    std::unique_ptr<MessagingBaseResp> out;
    if (message.kind == "message") out = std::make_unique<MessagingSendMessageResp>();
    else out = std::make_unique<MessagingOpenCustomerServiceResp>();
    if (!readBase(message, *out)) return nullptr;
    return out;
  }
  if (message.kind == "miniProgram") {
    auto launch = std::make_unique<MessagingLaunchMiniProgramResp>();
    if (!readBase(message, *launch)) return nullptr;
    launch->extMsg = field(message, "extMsg");
    return launch;
  }
  // "launch" also ends here, as it is a request; deliver handles it before asking for a response.
  return nullptr;
}

MessagingAppRequest MessagingKitMessages::authRequest(const MessagingAuthReq& req, const std::string& appId,
                                                      const std::string& universalLink) {
  return {"auth", appId, universalLink, {{"scope", req.scope}, {"state", req.state}}};
}

std::optional<MessagingAuthResp> MessagingKitMessages::authResponse(const MessagingAppMessage& message) {
  MessagingAuthResp response;
  // The kind is tested here too, since the sign-in page passes its answer in directly. A readable
  // code other than 0 still yields a response, so failures reach the delegate.
  if (message.kind != "auth" || !readBase(message, response)) return std::nullopt;
  response.code = field(message, "code");
  response.state = field(message, "state");
  response.lang = field(message, "lang");
  response.country = field(message, "country");
  return response;
}

MessagingLaunchFromAppReq MessagingKitMessages::launchRequest(const MessagingAppMessage& message) {
  MessagingLaunchFromAppReq req;
  req.messageExt = field(message, "messageExt");
  return req;
}
