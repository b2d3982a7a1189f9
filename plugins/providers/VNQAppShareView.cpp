/*
 * Offers share targets in an action sheet and sends the chosen one a message about an app or a web
 * page. The entry points store their texts and set mode_ (0 for an app, 1 for a page); a button
 * press is mapped to a target number, from which makeShareByType builds the message and hands it
 * on. Targets are 0 for WeChat Moments, 1 for WeChat friends, 2 for Sina Weibo, 3 for QQ and 4 for
 * the system share. One shared panel holds the state, so a text left out of a call keeps its
 * earlier value.
 */
#include "plugins/providers/VNQAppShareView.h"

#include <utility>

#include "platform/core/base/JLDeviceInfo.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/VNURLEncode.h"
#include "platform/core/net/JLNetFormPost.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIApplication.h"
#include "plugins/providers/VNQAPPShareManager.h"
#include "plugins/providers/ZPProviderSettings.h"
#include "plugins/providers/ZPShare.h"

namespace {
using nlohmann::json;
using L = VNLocalizable;

constexpr const char* kDefaultShortLinkService = "https://s.vexo.invalid";
constexpr const char* kTimeline = "WXSceneTimeline";
constexpr const char* kSession = "WXSceneSession";

// Returned by reference so callers can replace the pointer. The address of this static also serves
// as the observer's identity in Instance.
std::shared_ptr<VNQAppShareView>& instance() {
  static std::shared_ptr<VNQAppShareView> panel;
  return panel;
}

std::string orEmpty(const VNQText& text) { return text.value_or(""); }

// "\"%@\" %@": a text in quotes, a blank, an address.
std::string pairText(const std::string& text, const std::string& address) { return "\"" + text + "\" " + address; }

std::string shortLinkService() { return providerSetting("shortLinkServiceURL").value_or(kDefaultShortLinkService); }

// rfind from position 0 can match only at the start, which makes this a prefix test; it is
// case-sensitive.
bool isWebAddress(const std::string& text) { return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0; }

// Sets `key` only when there is a value.
void put(json& message, const char* key, const VNQText& value) {
  if (value) message[key] = *value;
}

// Moments (0) and friends (1) share one provider and are told apart by the scene in the message.
// The system share (4) has no provider and gives null.
const char* providerOfType(int64_t type) {
  switch (type) {
    case 0:
    case 1: return "weixin";
    case 2: return "sinaweibo";
    case 3: return "qq";
    default: return nullptr;
  }
}
}  // namespace

std::shared_ptr<VNQAppShareView> VNQAppShareView::Instance() {
  auto& panel = instance();
  if (!panel) {
    panel = std::make_shared<VNQAppShareView>();
    // The panel, its sheet and its share manager go with the app, not among the statics.
    auto& center = NSNotificationCenter::defaultCenter();
    // Drops the registration of an earlier panel, so making one again after TEST_reset does not
    // leave two observers.
    center.removeObserver(&instance(), UIApplicationWillTerminateNotification);
    center.addObserver(&instance(), UIApplicationWillTerminateNotification, [](const NSNotification&) {
      // The static is emptied first and the panel dies when `gone` leaves scope, so code run by
      // its destructor no longer finds it through the static.
      auto gone = std::exchange(instance(), nullptr);
    });
  }
  return panel;
}

void VNQAppShareView::TEST_reset() { instance().reset(); }

std::shared_ptr<VNQAPPShareManager> VNQAppShareView::shareManager() {
  if (!manager_) manager_ = std::make_shared<VNQAPPShareManager>();
  return manager_;
}

// ---- texts --------------------------------------------------------------------------------

std::string VNQAppShareView::shortText() const {
  return "\"" + orEmpty(appName_) + "\"是个很赞的App，如果你有快跑引擎还能省流量秒装，快来体验吧!";
}

std::string VNQAppShareView::appPageAddress() const {
  // An appId of "A1" gives the path "/s/A1" behind the service address.
  return shortLinkService() + "/s/" + orEmpty(appId_) + "?__f=d3&__quickrun";
}

std::string VNQAppShareView::longText() const { return shortText() + " " + appPageAddress(); }

std::optional<json> VNQAppShareView::pictureEntry() const {
  if (!iconPath_) return std::nullopt;
  return json::array({"file://" + *iconPath_});
}

// ---- entry points -------------------------------------------------------------------------

void VNQAppShareView::showSharePanelTitle(const std::shared_ptr<UIView>& view, const VNQText& title,
                                          const VNQText& content, const VNQText& href) {
  // One given argument is enough to go on, so a call without a view still stores its texts.
  if (!view && !title && !content && !href) return;
  mode_ = 1;
  if (content) shareContent_ = content;
  if (href) browserHref_ = href;
  showSheet(view, false);
}

void VNQAppShareView::showSharePanel(const std::shared_ptr<UIView>& view, const VNQText& appName, const VNQText& appId,
                                     const VNQText& iconPath) {
  // This form leaves mode_ as it stands; the longer form sets it before calling here.
  if (!view && !appName && !appId && !iconPath) return;
  if (appId) appId_ = appId;
  if (appName) appName_ = appName;
  if (iconPath) iconPath_ = iconPath;
  showSheet(view, true);
}

void VNQAppShareView::showSharePanel(const std::shared_ptr<UIView>& view, const VNQText& appName, const VNQText& appId,
                                     const VNQText& iconPath, const VNQText& href, const VNQText& content) {
  // The same test as in the form called below, made here first so that a call without any of these
  // leaves mode_ and the stored texts untouched.
  if (!view && !appName && !appId && !iconPath) return;
  mode_ = 0;
  if (href) shareHref_ = href;
  if (content) shareContent_ = content;
  showSharePanel(view, appName, appId, iconPath);
  // Looks at this call's own arguments, not the stored ones, so an address kept from an earlier
  // call is not registered again. The answer comes later; a share sent before it carries the full
  // address.
  if (appId && href) registerShortLink();
}

void VNQAppShareView::showSystemShare(const std::shared_ptr<UIView>&, const VNQText& appName, const VNQText& appId,
                                      const VNQText& iconPath, const VNQText&, const VNQText&) {
  if (appId) appId_ = appId;
  if (appName) appName_ = appName;
  if (iconPath) iconPath_ = iconPath;
  mode_ = 0;
  // Goes straight to the system share, without a sheet or a view.
  makeShareByType(4);
}

void VNQAppShareView::showSheet(const std::shared_ptr<UIView>& view, bool appShare) {
  sheet_ = UIActionSheet::initWithTitle(L::userLocalizedStringForKey("Share"), selfAs<VNQAppShareView>());
  // The buttons depend on which providers exist: weixin adds two, and an app share leaves out QQ
  // and Sina Weibo. Positions therefore vary, and the press is matched by title.
  for (const auto& provider : shareManager()->getServices()) {
    const std::string& type = provider->type();
    if (type == "weixin") {
      sheet_->addButtonWithTitle(L::userLocalizedStringForKey("WeChat friends"));
      sheet_->addButtonWithTitle(L::userLocalizedStringForKey("WeChat Moments"));
    } else if (!appShare && type == "qq") {
      sheet_->addButtonWithTitle(L::userLocalizedStringForKey("QQ friends"));
    } else if (!appShare && type == "sinaweibo") {
      sheet_->addButtonWithTitle(L::userLocalizedStringForKey("Sina Weibo"));
    }
  }
  sheet_->addButtonWithTitle(L::userLocalizedStringForKey("More sharing"));
  // Takes the index that adding the button returned, since the number of buttons before it varies.
  sheet_->setCancelButtonIndex(sheet_->addButtonWithTitle(L::userLocalizedStringForKey("Cancel")));
  if (view) sheet_->showInView(view);
}

void VNQAppShareView::clickedButtonAtIndex(UIActionSheet& actionSheet, int64_t buttonIndex) {
  const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
  // These keys must equal those in showSheet, because both sides compare the localised text.
  // "Cancel" is not listed, so pressing it sends nothing.
  const std::pair<const char*, int64_t> entries[] = {
      {"QQ friends", 3}, {"WeChat Moments", 0}, {"WeChat friends", 1}, {"Sina Weibo", 2}, {"More sharing", 4}};
  for (const auto& [entry, type] : entries)
    if (title == L::userLocalizedStringForKey(entry)) return makeShareByType(type);
}

// ---- messages -----------------------------------------------------------------------------

json VNQAppShareView::messageForType(int64_t type) const {
  json m = json::object();
  const VNQText contentOrShort = shareContent_ ? shareContent_ : VNQText(shortText());
  // The stored address wins, then the app's page if there is an id; with neither, the message has
  // no address.
  const VNQText hrefOrPage = shareHref_ ? shareHref_ : appId_ ? VNQText(appPageAddress()) : std::nullopt;
  const auto scene = [&](const char* s) { m["extra"] = {{"scene", s}}; };
  const auto picture = [&] {
    if (auto entry = pictureEntry()) m["pictures"] = *entry;
  };
  if (type == 4) {
    put(m, kZPShareContentKey, contentOrShort);
    put(m, kZPShareHrefKey, hrefOrPage);
    picture();
    return m;
  }
  if (mode_ == 1) {
    switch (type) {
      case 0:
        // Moments gets everything in the title: content "Hi" and address "u" become "\"Hi\" u".
        m[g_qlr_string_title] = pairText(orEmpty(shareContent_), orEmpty(browserHref_));
        scene(kTimeline);
        break;
      case 1:
        // orEmpty writes the key even without a value, as an empty text, whereas put leaves the
        // key out.
        m[g_qlr_string_title] = orEmpty(shareContent_);
        m[kZPShareContentKey] = orEmpty(shareContent_);
        put(m, kZPShareHrefKey, browserHref_);
        scene(kSession);
        break;
      case 2:
        m[g_qlr_string_title] = orEmpty(shareContent_);
        m[kZPShareContentKey] = pairText(orEmpty(shareContent_), orEmpty(browserHref_));
        break;
      case 3:
        put(m, kZPShareContentKey, shareContent_);
        put(m, kZPShareHrefKey, browserHref_);
        picture();
        break;
    }
    return m;
  }
  // With an address, the content or else the app name is quoted before it; without one, the long
  // text brings its own link to the app's page.
  const std::string pairOrLong =
      shareHref_ ? pairText(shareContent_ ? *shareContent_ : orEmpty(appName_), *shareHref_) : longText();
  switch (type) {
    case 0:
      m[g_qlr_string_title] = pairOrLong;
      scene(kTimeline);
      break;
    case 1:
      put(m, g_qlr_string_title, appName_);
      put(m, kZPShareContentKey, contentOrShort);
      put(m, kZPShareHrefKey, hrefOrPage);
      scene(kSession);
      break;
    case 2:
      put(m, g_qlr_string_title, appName_);
      m[kZPShareContentKey] = pairOrLong;
      picture();
      break;
    case 3:
      put(m, kZPShareContentKey, contentOrShort);
      put(m, kZPShareHrefKey, hrefOrPage);
      picture();
      break;
  }
  return m;
}

void VNQAppShareView::makeShareByType(int64_t type) {
  auto manager = shareManager();
  const json message = messageForType(type);
  if (type == 4) {
    ZPMethod call;
    // The system share takes the message as the second argument; provider->send below gets it as
    // the third.
    call.arguments = json::array({"", message});
    return manager->sendWithSystem(call);
  }
  const char* id = providerOfType(type);
  // Called for its effect: it makes the providers if that has not happened yet.
  manager->getServices();
  auto provider = id ? manager->getShareObjectByType(id) : nullptr;
  // Reached with null for an unknown type or a provider that did not join the list; nothing is
  // sent then.
  if (!provider) return;
  ZPMethod call;
  // Without a token the provider is asked to authorize first, with a call that has no arguments
  // yet; send follows in either case.
  if (!provider->getToken()) provider->authorize(call);
  call.arguments = json::array({"", "", message});
  provider->send(call);
}

// ---- the short link -----------------------------------------------------------------------

void VNQAppShareView::registerShortLink() {
  const std::string href = orEmpty(shareHref_);
  // The address goes out twice, plain under "wap" and URL-encoded inside "quickrun", where it is
  // itself the value of a "url" parameter.
  JLNetFormPost::post(shortLinkService() + "/sd/reg",
                      {{g_qlr_string_appid, orEmpty(appId_)},
                       {"deviceid", JLDeviceInfo::uniqueAppInstanceIdentifier()},
                       {"wap", href},
                       {"quickrun", "url=" + URLEncodedStringEx(href)}},
                      [weak = weakAs<VNQAppShareView>()](const json& answer) {
                        auto self = weak.lock();
                        if (!self || !answer.is_object()) return;
                        // Only a web address becomes the link users share.
                        const auto surl = answer.find("surl");
                        // If "surl" is missing, not text or not a web address, shareHref_ keeps
                        // the full address.
                        if (surl != answer.end() && surl->is_string() && isWebAddress(surl->get<std::string>()))
                          self->shareHref_ = surl->get<std::string>();
                      },
                      nullptr);
}
