/*
 * Turns share posts and launch options into kit requests, and the messaging app's answers into
 * calls on a request or the delegate. Before sending, the engine makes itself the mediator's
 * handler, because answers arrive as opened URLs or links that the mediator passes to it; the kit
 * parses them and calls onReq or onResp. A send has two stages: the kit accepts or refuses it at
 * once through the completion, and the app's later response settles the request remembered in
 * pendingSend_.
 */
#include "plugins/providers/WXEngine.h"

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/engine/VNZelityHandleMediator.h"
#include "platform/core/media/VNImageCategories.h"
#include "platform/kits/messaging/MessagingKit.h"
#include "platform/kits/messaging/MessagingKitTypes.h"
#include "plugins/providers/WXEngineDelegate.h"
#include "plugins/providers/ZPJSRequest.h"
#include "plugins/providers/ZPShareMessage.h"

namespace {
using P = ZPPluginParamHelper;
using nlohmann::json;
constexpr const char* kDomain = "WeChat Share";
// Both limits are in bytes: this one for the thumbnail, the next for a mini-program's larger
// picture.
constexpr size_t kThumbLimit = 32768;
constexpr size_t kHDImageLimit = 131072;

const char* textOfCode(int64_t code) {
  switch (code) {
    case -99: return "Invalid appid or incorrect configuration";
    case -98: return "WeChat is not installed";
    case -97: return "Thumbnail exceeds limit";
    case -96: return "Picture exceeds limit";
    case -5: return "WeChat does not support";
    case -4: return "Authorization failed";
    case -3: return "Failed to send";
    case -2: return "User clicks to cancel and return";
    // A code without a text gives null, which getErrorWithCode turns into no error unless the
    // caller brought a message.
    default: return nullptr;
  }
}

// The message's kind: "none" picks web, image or text from what the message carries.
std::string kindOf(const WXEngine::Post& post, const std::string& type) {
  // An explicit type is kept even if the matching content is absent. For "none", href goes before
  // pic, so a post with both becomes a web message.
  if (type != "none") return type;
  if (post.href) return "web";
  if (post.pic) return "image";
  return "text";
}

std::optional<std::vector<uint8_t>> compressedTo(const std::vector<uint8_t>& data, size_t limit) {
  return compressImageData(data, limit);
}
}  // namespace

std::shared_ptr<WXEngine> WXEngine::initWithAppid(const std::string& appId, const std::string& universalLinks) {
  auto engine = std::make_shared<WXEngine>();
  // Done after make_shared, because becomeHandler needs a shared pointer to the engine and none
  // exists during construction.
  engine->setAppid(appId, universalLinks);
  return engine;
}

void WXEngine::setAppid(const std::string& appId, const std::string& universalLinks) {
  // A refusal is only remembered here; logins and posts report it later as -99.
  isAppidValid_ = MessagingKit::registerApp(appId, universalLinks);
  becomeHandler();
}

bool WXEngine::isAppInstalled() { return MessagingKit::isAppInstalled(); }

void WXEngine::becomeHandler() { VNZelityHandleMediator::sharedMediator().setVnzelity_wxHandler(selfAs<WXEngine>()); }

std::optional<NSError> WXEngine::getErrorWithCode(int64_t code, const std::optional<std::string>& message) {
  // An empty message counts as none, so -2 with "" still gets its own text. Either text serves as
  // a localisation key.
  if (message && !message->empty()) return NSError::make(kDomain, code, VNLocalizable::devLocalizedStringForKey(*message));
  if (const char* text = textOfCode(code)) return NSError::make(kDomain, code, VNLocalizable::devLocalizedStringForKey(text));
  return std::nullopt;
}

void WXEngine::fail(const std::shared_ptr<ZPJSRequest>& request, int64_t code, const std::optional<std::string>& message) {
  if (request) request->onFailure(getErrorWithCode(code, message));
}

void WXEngine::logInWithDelegate(const std::shared_ptr<ZPJSRequest>& request) {
  // Login does not contact the app: it only reports whether the kit accepted the id.
  if (!isAppidValid_) return fail(request, -99);
  if (request) request->onSuccess();
}

void WXEngine::postPictureTweetWithContent(const Post& post, const std::shared_ptr<ZPJSRequest>& request) {
  // The first failing check decides the code, so a refused id gives -99 even when the app is also
  // missing.
  if (!isAppidValid_) return fail(request, -99);
  if (!isAppInstalled()) return fail(request, -98);
  if (!MessagingKit::isAppSupportApi()) return fail(request, -5);
  if (!post.type.is_string()) return;
  const std::string kind = kindOf(post, post.type.get<std::string>());

  MessagingSendMessageReq req;
  req.scene = post.scene;
  // A title that is present wins, even an empty one; the content is used only when there is no
  // title.
  req.text = post.title ? *post.title : post.content.value_or("");
  if (kind == "text") {
    req.bText = true;
  } else {
    MessagingMediaMessage message;
    message.title = post.title.value_or("");
    message.description = post.content.value_or("");
    if (post.thumb) {
      // A thumbnail of exactly 32768 bytes goes unchanged and one of 32769 is compressed, or left
      // empty if that fails. For a mini-program the large one is left out here, since the picture
      // is also sent as hdImageData below.
      if (post.thumb->size() <= kThumbLimit) message.thumbData = *post.thumb;
      else if (kind != "miniProgram") message.thumbData = compressedTo(*post.thumb, kThumbLimit).value_or(std::vector<uint8_t>{});
    }
    if (kind == "image") {
      message.kind = "image";
      message.imageData = post.pic.value_or(std::vector<uint8_t>{});
      message.description = post.content.value_or("");
    } else if (kind == "music") {
      message.kind = "music";
      // The link opened from the message is href, or the media address without one; the data
      // address is the media address either way.
      message.musicUrl = post.href ? *post.href : post.media.value_or("");
      message.musicDataUrl = post.media.value_or("");
    } else if (kind == "video") {
      message.kind = "video";
      // Both qualities of the video share the single media address.
      message.videoUrl = message.videoLowBandUrl = post.media.value_or("");
    } else if (kind == "web") {
      message.kind = "web";
      message.webpageUrl = post.href.value_or("");
    } else if (kind == "miniProgram" && post.miniProgram) {
      const auto& mini = *post.miniProgram;
      auto userName = P::stringValueOrNone(P::member(mini, g_qlr_string_id));
      auto webUrl = P::stringValueOrNone(P::member(mini, "webUrl"));
      // The mini-program fields are filled only when both the id and the web address are present.
      if (userName && webUrl) {
        message.kind = "miniProgram";
        message.userName = *userName;
        message.path = P::getStringValueInDict(mini, "path", "");
        message.webpageUrl = *webUrl;
        message.miniProgramType = P::getIntValueInDict(mini, "type", 0);
        if (post.thumb) {
          // Here the limit itself is already too large: 131071 bytes pass unchanged, 131072 are
          // compressed.
          message.hdImageData = post.thumb->size() >= kHDImageLimit
                                    ? compressedTo(*post.thumb, kHDImageLimit).value_or(std::vector<uint8_t>{})
                                    : *post.thumb;
        }
      }
    }
    req.message = std::move(message);
  }

  // Repeated before each send because the mediator's handler may have changed since registration,
  // and the answer would then not reach this engine.
  becomeHandler();
  // Both captures are weak, so a waiting completion keeps neither the engine nor the request
  // alive.
  MessagingKit::sendReq(req, [weak = weakAs<WXEngine>(), weakRequest = std::weak_ptr<ZPJSRequest>(request)](bool taken) {
    auto self = weak.lock();
    if (!self) return;
    if (taken) {
      // Acceptance is not yet success: onResp settles the request. There is one slot, so the next
      // accepted send replaces it.
      self->pendingSend_ = weakRequest;
      return;
    }
    // -95 has no text of its own in textOfCode, so without this message no error would be made.
    fail(weakRequest.lock(), -95, "Unknown Error");
  });
}

bool WXEngine::launchMiniProgram(const json& options) {
  if (!isAppInstalled()) {
    // The error can be dereferenced unchecked because -98 has a text in textOfCode; removing that
    // entry would break this.
    if (auto d = wxDelegate()) d->wxLaunchMiniProgramError(*getErrorWithCode(-98));
    return true;
  }
  MessagingLaunchMiniProgramReq req;
  req.userName = P::getStringValueInDict(options, g_qlr_string_id, "");
  req.path = P::getStringValueInDict(options, g_qlr_string_path, "");
  req.miniProgramType = P::getIntValueInDict(options, g_qlr_string_type, 0);
  becomeHandler();
  MessagingKit::sendReq(req, nullptr);
  return true;
}

bool WXEngine::openCustomerServiceChat(const json& options) {
  if (!isAppInstalled()) {
    if (auto d = wxDelegate()) d->wxOpenCustomerServiceError(*getErrorWithCode(-98));
    return true;
  }
  MessagingOpenCustomerServiceReq req;
  req.corpid = P::getStringValueInDict(options, kZPShareCorpIdKey, "");
  req.url = P::getStringValueInDict(options, g_qlr_string_url, "");
  // Both values are required; with either one empty nothing is sent.
  if (req.corpid.empty() || req.url.empty()) return true;
  becomeHandler();
  MessagingKit::sendReq(req, [weak = weakAs<WXEngine>()](bool taken) {
    auto self = weak.lock();
    if (!self || !taken) return;
    // Success here means that the kit took the request; it does not wait for a response from the
    // app.
    if (auto d = self->wxDelegate()) d->wxOpenCustomerServiceChatSuccess("");
  });
  return true;
}

bool WXEngine::vnzelity_handleOpenURL(const std::string& url) { return MessagingKit::handleOpenURL(url, *this); }

bool WXEngine::vnzelity_handleOpenUniversalLink(const NSUserActivity& userActivity) {
  return MessagingKit::handleOpenUniversalLink(userActivity, *this);
}

void WXEngine::onReq(const MessagingBaseReq& req) {
  // Only a launch from the messaging app matters here; its text is left with the mediator, as the
  // message of a successful mini-program launch is in onResp.
  if (auto* launch = dynamic_cast<const MessagingLaunchFromAppReq*>(&req))
    VNZelityHandleMediator::setLaunchFromWXReq(launch->messageExt);
}

void WXEngine::onResp(const MessagingBaseResp& resp) {
  if (dynamic_cast<const MessagingSendMessageResp*>(&resp)) {
    // The request is held weakly, so a response that comes after its owner released it is dropped.
    auto request = pendingSend_.lock();
    if (!request) return;
    // An error is made for codes without a text too: -1 with an empty errStr gives a bare error
    // with the domain and -1.
    if (resp.errCode != 0)
      return request->onFailure(getErrorWithCode(resp.errCode, resp.errStr).value_or(NSError::make(kDomain, resp.errCode)));
    return request->onSuccess();
  }
  if (auto* launch = dynamic_cast<const MessagingLaunchMiniProgramResp*>(&resp)) {
    auto d = wxDelegate();
    if (launch->errCode != 0) {
      if (d) d->wxLaunchMiniProgramError(getErrorWithCode(launch->errCode, launch->errStr).value_or(
                 NSError::make(kDomain, launch->errCode)));
      return;
    }
    // Recorded even when there is no delegate, and before the delegate is called, so that it can
    // already find the message in the mediator.
    VNZelityHandleMediator::setLaunchFromWXReq(launch->extMsg);
    if (d) d->wxLaunchMiniProgramSuccess(launch->extMsg);
  }
}
