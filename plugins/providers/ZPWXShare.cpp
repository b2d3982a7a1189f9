/*
 * Connects the share feature to the messaging app through a WXEngine. doInit builds the engine
 * from the configuration, authorize can point it at an app id and link from the page, or build it
 * if there was none, and send turns a share message into an engine post. Shares and logins are
 * answered through the request object passed along; mini program launches and customer service
 * chats are answered later through delegate calls, matched by one stored callback id for each
 * kind.
 */
#include "plugins/providers/ZPWXShare.h"

#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/providers/WXEngine.h"
#include "plugins/providers/ZPProviderSettings.h"
#include "plugins/providers/ZPSharePaths.h"
#include "plugins/providers/ZPWXConfiguration.h"

namespace {
using P = ZPPluginParamHelper;
using nlohmann::json;
constexpr int64_t kRefused = 640015;

// A file the page named that gave no bytes: refused by the read rule, or unreadable. Network
// addresses are not fetched and send no data.
bool namedButUnread(const std::optional<std::string>& path, const std::optional<std::vector<uint8_t>>& data) {
  // False when no path was given, so a message without pictures passes, and false for a network
  // address, which is then posted without its data.
  return path && !data && !isRemoteSharePath(*path);
}

// Treats empty text as absent, so a page that sends "appid": "" keeps the app id already in use.
std::optional<std::string> nonEmptyText(const json& value) {
  auto text = P::stringValueOrNone(value);
  if (text && text->empty()) return std::nullopt;
  return text;
}
}  // namespace

void ZPWXShare::doInit() {
  const auto configuration = ZPWXConfiguration::read(*this);
  if (!configuration.appId) return;  // unreachable by "weixin"
  wxAppid_ = configuration.appId;
  wxUniversalLink_ = configuration.universalLink;
  setType("weixin");
  setNote(VNLocalizable::devLocalizedStringForKey("WeChat"));
  if (auto page = providerSetting("weixinShareErrorCodeURL")) setSdkErrorURL(*page);
  engine_ = WXEngine::initWithAppid(*wxAppid_, wxUniversalLink_.value_or(""));
  // The engine reports back to this object through shared_from_this, so doInit must run once a
  // shared_ptr owns it and not during construction.
  engine_->setWxDelegate(std::dynamic_pointer_cast<WXEngineDelegate>(shared_from_this()));
  setNativeClient(WXEngine::isAppInstalled());
  setAccessToken(std::nullopt);
  setAuthenticated(true);
}

// 0 and 1 trade places: 0 gives 1, and 1 falls to the default and gives 0. 2 stays 2, and any
// other number also becomes 0.
int64_t ZPWXShare::kitScene(int64_t scene) {
  switch (scene) {
    case 0: return 1;
    case 2: return 2;
    default: return 0;
  }
}

void ZPWXShare::authorize(const ZPMethod& command) {
  const std::string callbackId = command.callbackId();
  const auto refused = [&] {
    toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, json{{"code", kRefused}}).toJSONString());
  };
  // The options are optional, and without them the call just reports whether the present engine
  // has a valid app id. Values given here replace the configured ones for later calls too.
  if (command.arguments.size() > 2 && command.getArgumentAtIndex(2).is_object()) {
    const auto& options = command.getArgumentAtIndex(2);
    if (auto appId = nonEmptyText(P::member(options, "appid"))) wxAppid_ = appId;
    if (auto link = nonEmptyText(P::member(options, "universalLink"))) wxUniversalLink_ = link;
    // Both values are needed, from the page or the configuration in any mix: a page that gives an
    // appid where no link is known is refused.
    if (!wxAppid_ || !wxUniversalLink_) return refused();
    // There is no engine yet when the configuration held no app id. An existing one is kept and
    // given the new values, so its delegate stays in place.
    if (!engine_) {
      engine_ = WXEngine::initWithAppid(*wxAppid_, *wxUniversalLink_);
      engine_->setWxDelegate(std::dynamic_pointer_cast<WXEngineDelegate>(shared_from_this()));
    } else {
      engine_->setAppid(*wxAppid_, *wxUniversalLink_);
    }
  }
  if (engine_ && engine_->isAppidValid()) return toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK).toJSONString());
  refused();
}

bool ZPWXShare::send(const ZPShareMessage& message, const std::shared_ptr<ZPJSRequest>& request) {
  if (!engine_) return false;
  WXEngine::Post post;
  auto app = appContext();
  // Local files are read relative to the calling frame and need the app's context. Without it the
  // data stays empty, and a message naming a local file is refused below.
  if (app && message.sendPict) post.pic = readSharedFile(*message.sendPict, JSFrameContext(), *app);
  if (app && message.sendThumb) post.thumb = readSharedFile(*message.sendThumb, JSFrameContext(), *app);
  // Not sent as a message with an empty picture that reports success.
  if (namedButUnread(message.sendPict, post.pic) || namedButUnread(message.sendThumb, post.thumb)) {
    // Returns true after a failure because the request has already had its answer; false is kept
    // for the case without an engine.
    request->onFailure(NSError::make("ZPShare", kShareParameterError, kShareParameterErrorText));
    return true;
  }
  post.content = message.content;
  post.title = message.title;
  post.href = message.href;
  post.media = message.media;
  post.longitude = message.longitude;
  post.latitude = message.latitude;
  post.scene = kitScene(message.scene);
  post.miniProgram = message.miniProgram;
  post.type = message.msgType;
  engine_->postPictureTweetWithContent(post, request);
  return true;
}

bool ZPWXShare::authorizeWithURL(const std::optional<std::string>&, const std::shared_ptr<ZPJSRequest>& request) {
  if (engine_) engine_->logInWithDelegate(request);
  return true;
}

std::optional<std::string> ZPWXShare::getToken() { return engine_ ? engine_->accessToken() : std::nullopt; }

bool ZPWXShare::logOut() {
  if (engine_) engine_->logOut();
  return true;
}

bool ZPWXShare::launchMiniProgram(const ZPMethod& command) {
  if (!engine_) return false;
  // Stored before the engine is called, so an answer that arrives during the call finds its id. A
  // second launch replaces the id of one still waiting.
  launchMiniProgramCBId_ = command.callbackId();
  return engine_->launchMiniProgram(command.getArgumentAtIndex(2));
}

bool ZPWXShare::openCustomerServiceChat(const ZPMethod& command) {
  if (!engine_) return false;
  // Kept apart from the launch id, so a chat and a launch can both be waiting without taking each
  // other's answer.
  openCustomerServiceChatCBId_ = command.callbackId();
  return engine_->openCustomerServiceChat(command.getArgumentAtIndex(2));
}

void ZPWXShare::answerAndClear(std::optional<std::string>& callbackId, const std::optional<std::string>& text,
                               const std::optional<NSError>& error) {
  if (!callbackId) return;
  // The id is taken out and the field cleared before answering, so a second report for the same
  // call does nothing and a new call made during the answer keeps its own id. With no error the
  // answer is a success, and a missing text is sent as "".
  const std::string id = std::move(*callbackId);
  callbackId.reset();
  if (error) return toErrorCallback(id, *error);
  toSucessCallback(id, json(text.value_or("")));
}

std::optional<Done> ZPWXShare::wxLaunchMiniProgramSuccess(const std::string& extMsg) {
  answerAndClear(launchMiniProgramCBId_, extMsg, std::nullopt);
  return done;
}

// Shares its id with the success case above, so whichever of the two comes first ends the call.
std::optional<Done> ZPWXShare::wxLaunchMiniProgramError(const NSError& error) {
  answerAndClear(launchMiniProgramCBId_, std::nullopt, error);
  return done;
}

std::optional<Done> ZPWXShare::wxOpenCustomerServiceChatSuccess(const std::string& text) {
  answerAndClear(openCustomerServiceChatCBId_, text, std::nullopt);
  return done;
}

std::optional<Done> ZPWXShare::wxOpenCustomerServiceError(const NSError& error) {
  answerAndClear(openCustomerServiceChatCBId_, std::nullopt, error);
  return done;
}

// No factory is set, unlike for the payment channel: an object made by this name still needs
// doInit before it has an engine.
void registerZPWXShare(ClassTable& table) { table.add<ZPWXShare>("ZPWXShare", "ZPShare"); }
