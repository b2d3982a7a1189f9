/*
 * Turns a page's order into a request to the messaging app and the app's later answer into a page
 * callback. init reads the configuration and, given an app id, registers with the kit and becomes
 * the mediator's handler; request validates the order, becomes the handler again and sends. The
 * answer comes back as a URL or universal link, which the kit decodes and passes to onResp. The
 * two halves share callBackID_, set once the kit has taken a request and emptied by onResp, so one
 * payment can wait at a time.
 */
#include "plugins/providers/ZPWXPay.h"

#include <cstdlib>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/engine/VNZelityHandleMediator.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/kits/messaging/MessagingKit.h"
#include "platform/kits/messaging/MessagingKitTypes.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "plugins/providers/ZPProviderSettings.h"
#include "plugins/providers/ZPWXConfiguration.h"

namespace {
using P = ZPPluginParamHelper;
using nlohmann::json;

constexpr int64_t kNoAppId = -7;
constexpr int64_t kOtherAppId = 9;
constexpr int64_t kNotInstalled = -8;
constexpr int64_t kNotTaken = -1;

// The order as the page gave it: a dictionary, or text holding one.
std::optional<json> orderOf(const json& value) {
  // With exceptions switched off, bad text parses to a discarded value, which is no object and so
  // fails the same test as an array or a number.
  json order = value.is_string() ? json::parse(value.get<std::string>(), nullptr, false) : value;
  if (!order.is_object()) return std::nullopt;
  return order;
}

// Text or number read as an integer, as the platform's integerValue does; 0 for anything else.
uint32_t timeStampOf(const json& value) {
  int64_t number = 0;
  // Reading stops at the first character that is no digit: "1700000000x" gives 1700000000 and
  // "abc" gives 0.
  if (value.is_string()) number = std::strtoll(value.get<std::string>().c_str(), nullptr, 10);
  else if (P::isNumber(value)) number = P::getIntValue(value, 0);
  // Only the low 32 bits survive, so -1 becomes 4294967295 and 4294967296 becomes 0.
  return static_cast<uint32_t>(number);
}
}  // namespace

// init registers the object itself as the handler, which takes an owning shared_ptr, so it cannot
// run from the constructor.
std::shared_ptr<ZPWXPay> ZPWXPay::make() {
  auto channel = std::make_shared<ZPWXPay>();
  channel->init();
  return channel;
}

void ZPWXPay::init() {
  setType("wxpay");
  setDescription(VNLocalizable::devLocalizedStringForKey("WeChat"));
  if (auto page = providerSetting("wxpayErrorCodeURL")) setSdkErrorURL(*page);
  const auto configuration = ZPWXConfiguration::read(*this);
  if (!configuration.appId) return;  // serviceReady stays YES
  urlScheme_ = configuration.appId;
  wxUniversalLink_ = configuration.universalLink;
  registerWithKit();
  VNZelityHandleMediator::sharedMediator().setVnzelity_wxHandler(selfAs<ZPWXPay>());
}

void ZPWXPay::registerWithKit() {
  MessagingKit::registerApp(urlScheme_.value_or(""), wxUniversalLink_.value_or(""));
  setServiceReady(MessagingKit::isAppInstalled());
}

// Registers again before describing the channel, so the page learns whether the app is installed
// now and not whether it was at start.
json ZPWXPay::JSDict() {
  if (urlScheme_) registerWithKit();
  return ZPPlatby::JSDict();
}

// An order that is no dictionary, or lacks one of the five required texts, ends the call without
// an answer. The later checks answer with a code, in this order: no configured app id, another app
// id, app not installed.
void ZPWXPay::request(const ZPMethod& command) {
  const std::string callbackId = P::callbackIdValue(command.getArgumentAtIndex(2));
  auto order = orderOf(command.getArgumentAtIndex(1));
  if (!order) return;
  MessagingPayReq req;
  const std::pair<const char*, std::string*> required[] = {{"partnerid", &req.partnerId}, {"prepayid", &req.prepayId},
                                                           {"package", &req.package},     {"noncestr", &req.nonceStr},
                                                           {"sign", &req.sign}};
  for (const auto& [key, field] : required) {
    auto text = P::stringValueOrNone(P::member(*order, key));
    if (!text) return;
    *field = *text;
  }
  auto appId = P::stringValueOrNone(P::member(*order, "appid"));
  req.appId = appId.value_or("");
  req.timeStamp = timeStampOf(P::member(*order, "timestamp"));

  if (!urlScheme_) return toErrorCallback(callbackId, kNoAppId);
  // Letter case is ignored, so "wxAB" matches "WXab". An order without an appid passes and is sent
  // with an empty one.
  if (appId && lowercaseString(*appId) != lowercaseString(*urlScheme_)) return toErrorCallback(callbackId, kOtherAppId);
  if (!MessagingKit::isAppInstalled()) return toErrorCallback(callbackId, kNotInstalled);
  // Another provider may have become the handler since init, and the app's answer goes to
  // whichever is current.
  VNZelityHandleMediator::sharedMediator().setVnzelity_wxHandler(selfAs<ZPWXPay>());
  // The weak reference lets the channel be destroyed while the kit still holds this function. An
  // empty callback id is stored as none, so onResp then has nobody to answer.
  MessagingKit::sendReq(req, [weak = weakAs<ZPWXPay>(), callbackId](bool taken) {
    auto self = weak.lock();
    if (!self) return;
    if (!taken) return self->toErrorCallback(callbackId, kNotTaken);
    self->callBackID_ = callbackId.empty() ? std::nullopt : std::optional<std::string>(callbackId);
  });
}

void ZPWXPay::installService() {
  const std::string url = MessagingKit::getInstallUrl();
  if (!url.empty()) UIApplication::sharedApplication()->openURL(url, json::object(), nullptr);
}

std::string ZPWXPay::errorMsgWithCode(int64_t code) {
  if (code == kOtherAppId)
    return VNLocalizable::devLocalizedStringForKey(
        "The payment appid configured in Kestrix mainifest.json is inconsistent with the appid used to generate the "
        "order. If it is KD debugging, please package it online");
  return ZPPlatby::errorMsgWithCode(code);
}

bool ZPWXPay::vnzelity_handleOpenURL(const std::string& url) { return MessagingKit::handleOpenURL(url, *this); }

bool ZPWXPay::vnzelity_handleOpenUniversalLink(const NSUserActivity& userActivity) {
  return MessagingKit::handleOpenUniversalLink(userActivity, *this);
}

void ZPWXPay::onResp(const MessagingBaseResp& resp) {
  // Emptied before any answer goes out, so a repeated response finds no id. The reset is needed
  // because a moved-from optional still counts as holding a value.
  auto callbackId = std::move(callBackID_);
  callBackID_.reset();
  if (auto* pay = dynamic_cast<const MessagingPayResp*>(&resp)) {
    if (!callbackId) return;
    if (pay->errCode != 0) return toErrorCallback(*callbackId, ZPSDKError{pay->errCode}, "");
    toSucessCallback(*callbackId, {{"channel", "wxpay"}, {"rawdata", pay->returnKey}});
  } else if (auto* launch = dynamic_cast<const MessagingLaunchMiniProgramResp*>(&resp)) {
    if (launch->errCode == 0) VNZelityHandleMediator::setLaunchFromWXReq(launch->extMsg);
  }
}

void registerZPWXPay(ClassTable& table) {
  table.add<ZPWXPay>("ZPWXPay", "ZPPlatby");
  // Creation by class name goes through make, so the object has been through init before anyone
  // uses it.
  table.setFactory("ZPWXPay", [] { return ZPWXPay::make(); });
}
