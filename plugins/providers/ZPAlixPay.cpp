/*
 * Holds one waiting payment and turns the kit's result into a success or error answer for the
 * page. request() stores the callback id and return scheme, then starts the kit; the result comes
 * back through the kit's own callback or through an opened URL that handleOpenURL gives to the
 * kit, and both ways end in handleAlixPayResult. That method clears the stored id before it
 * answers, so the first report answers the page and a later one for the same payment finds nothing
 * waiting.
 */
#include "plugins/providers/ZPAlixPay.h"

#include <strings.h>

#include <any>
#include <cstdlib>

#include "platform/core/base/JSONText.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/payment/PaymentKit.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKitTypes.h"
#include "plugins/providers/ZPProviderSettings.h"
#include "plugins/providers/ZPURLTypes.h"

namespace {
using P = ZPPluginParamHelper;
using nlohmann::json;

constexpr int64_t kNoReturnScheme = -7;
constexpr int64_t kPaid = 9000;

// "resultStatus" as the platform's integerValue reads a number or a text; 0 otherwise.
int64_t statusOf(const json& value) {
  // Reads the leading digits: "9000" gives 9000, while "" or "abc" gives 0, which is not kPaid and
  // so counts as a failure.
  if (value.is_string()) return std::strtoll(value.get<std::string>().c_str(), nullptr, 10);
  return P::getIntValue(value, 0);
}

bool hasScheme(const std::string& url, const std::string& scheme) {
  return !scheme.empty() && url.size() > scheme.size() && url[scheme.size()] == ':' &&
         strncasecmp(url.c_str(), scheme.c_str(), scheme.size()) == 0;
}
}  // namespace

std::shared_ptr<ZPAlixPay> ZPAlixPay::make() {
  auto channel = std::make_shared<ZPAlixPay>();
  // init() hands out a weak reference to the channel, so a shared_ptr must own it first; a
  // constructor would be too early.
  channel->init();
  return channel;
}

ZPAlixPay::~ZPAlixPay() {
  if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this);
}

void ZPAlixPay::init() {
  setType("alipay");
  setDescription("支付宝");
  if (auto page = providerSetting("alipayHelpURL")) setSdkErrorURL(*page);
  setServiceReady(true);
  observing_ = true;
  NSNotificationCenter::defaultCenter().addObserver(this, QLRCoreOpenUrlNotification,
                                                    [weak = weakAs<ZPAlixPay>()](const NSNotification& n) {
                                                      if (auto self = weak.lock()) self->handleOpenURL(n);
                                                    });
}

void ZPAlixPay::request(const ZPMethod& command) {
  const std::string callbackId = P::callbackIdValue(command.getArgumentAtIndex(2));
  auto order = P::stringValueOrNone(command.getArgumentAtIndex(1));
  if (!order) return;
  auto scheme = firstSchemeOfURLType("alixpay");
  if (!scheme) return toErrorCallback(callbackId, kNoReturnScheme);
  // Stored before the kit is called, so that a result reported during the call already finds its
  // payment waiting.
  callBackID_ = callbackId;
  returnScheme_ = *scheme;
  PaymentKit::payOrder(*order, *scheme, [weak = weakAs<ZPAlixPay>()](const json& result) {
    if (auto self = weak.lock()) self->handleAlixPayResult(result);
  });
}

void ZPAlixPay::handleAlixPayResult(const json& result) {
  if (!callBackID_) return;  // no payment waits: the result answers nobody
  const std::string callbackId = std::move(*callBackID_);
  // A moved-from optional still holds a value, so only the reset ends the wait.
  callBackID_.reset();
  returnScheme_.clear();
  const std::string memo = P::getStringValueInDict(result, "memo", "");
  const int64_t status = statusOf(P::member(result, "resultStatus"));
  if (status != kPaid) return toErrorCallback(callbackId, ZPSDKError{status}, memo);
  toSucessCallback(callbackId, {{"channel", "alipay"}, {"rawdata", result.is_object() ? vn_JSONText(result) : ""},
                                {"description", memo}});
}

void ZPAlixPay::handleOpenURL(const NSNotification& notification) {
  // The pointer form of any_cast gives null for another payload type instead of throwing.
  auto* request = std::any_cast<OpenURLRequest>(&notification.userInfo);
  // Anyone may open a URL on the app: only the return of the payment that waits counts.
  if (!request || !callBackID_ || !hasScheme(request->url, returnScheme_)) return;
  PaymentKit::processOrderWithPaymentResult(request->url, [weak = weakAs<ZPAlixPay>()](const json& result) {
    if (auto self = weak.lock()) self->handleAlixPayResult(result);
  });
}

void ZPAlixPay::installService() {
  if (auto url = providerSetting("alipayStoreURL"))
    UIApplication::sharedApplication()->openURL(*url, json::object(), nullptr);
}

void registerZPAlixPay(ClassTable& table) {
  table.add<ZPAlixPay>("ZPAlixPay", "ZPPlatby");
  table.setFactory("ZPAlixPay", [] { return ZPAlixPay::make(); });
}
