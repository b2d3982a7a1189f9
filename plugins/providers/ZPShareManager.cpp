/*
 * Routes a page's share calls to provider objects and answers them by callback id. Providers come
 * from the extends map through createShareByType and stay in providers_; the forwarding actions
 * only search that list, so a provider must have been built earlier, by onAppStarted, getServices
 * or load. Embedded authorisation views take two steps: create puts a control in the page, then
 * load finds it by id and joins it to a provider. sendWithSystem uses no provider: it collects
 * items from the message and hands a sheet to presentSheet, and the answer comes from the sheet's
 * completion handler or from a failed presentation.
 */
#include "plugins/providers/ZPShareManager.h"

#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIActivityViewController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitTypes.h"
#include "plugins/providers/ZPManagerCalls.h"
#include "plugins/providers/ZPShare.h"
#include "plugins/providers/ZPShareControl.h"
#include "plugins/providers/ZPProviderList.h"
#include "plugins/providers/ZPSharePaths.h"

namespace {
using P = ZPPluginParamHelper;
using nlohmann::json;
// The bare code that authorize and send answer; launchMiniProgram and openCustomerServiceChat
// answer kProviderNotFound instead.
constexpr int64_t kNoProvider = 640018;

// A page's visible flag: a boolean or a number (text "0"/"1" read as numbers too).
std::optional<bool> visibleFlag(const json& value) {
  // strtod reads leading digits and gives 0 for other text, so "1" shows, "0" hides, and "true"
  // hides as well.
  if (value.is_string()) return std::strtod(value.get<std::string>().c_str(), nullptr) != 0;
  if (P::isNumber(value)) return P::getBoolValue(value, false);
  // An object, for example, lands here, and setVisible then leaves the control as it was.
  return std::nullopt;
}
}  // namespace

// ---- providers ------------------------------------------------------------------------------

nlohmann::ordered_json ZPShareManager::extendMap() const {
  // Without an app the map is empty, so lookups and walks find nothing instead of failing. The
  // ordered type keeps the map's own order, which loadServices passes on to the provider list.
  auto app = appContext();
  return app ? app->getPuginExtend(name()) : nlohmann::ordered_json::object();
}

// Runs before doInit, so a provider already has its frame and app while it initialises. An empty
// error URL is not passed on, which leaves the provider's own value alone.
void ZPShareManager::prepare(ZPShare& provider) {
  provider.setJSFrameContext(JSFrameContext());
  provider.setAppContext(appContext());
  if (!errorURL().empty()) provider.setSdkErrorURL(errorURL());
}

// May be called repeatedly for one type: a provider already in the list is kept. The check
// compares with type(), as the provider reports it, so the map's key and the type a class sets for
// itself must be spelled alike, case included.
void ZPShareManager::createShareByType(const std::string& type) {
  if (providers_.empty()) providers_.reserve(3);
  for (const auto& provider : providers_)
    if (provider->type() == type) return;
  const auto extends = extendMap();
  auto entry = extends.find(type);
  if (entry == extends.end() || !entry->is_string()) return;
  // A class that can't be made, or that is no ZPShare, ends as a null pointer, and the entry is
  // skipped without an answer to the page.
  auto provider = std::dynamic_pointer_cast<ZPShare>(ClassTable::shared().create(entry->get<std::string>()));
  if (!provider) return;
  prepare(*provider);
  // doInit has to come before setContent, because the note copied into the content is set there: a
  // provider with the note "Fake" ends with the content "Fake".
  provider->doInit();
  provider->setName(name());
  provider->setContent(provider->note());
  providers_.push_back(std::move(provider));
}

// Leaves shareLoaded_ to the callers. Walking the map again adds no second copy, since
// createShareByType skips types already present.
void ZPShareManager::loadServices() {
  const auto extends = extendMap();
  for (const auto& [type, value] : extends.items())
    if (value.is_string()) createShareByType(type);
}

// Only searches and never builds; "FAKE" finds the provider whose type is "fake".
std::shared_ptr<ZPShare> ZPShareManager::getShareObjectByType(const json& type) const {
  return firstWithIdIgnoringCase(providers_, type, [](const ZPShare& p) { return p.type(); });
}

// The frame is set at each lookup, not just at creation, so the provider works with the frame the
// manager has at the time of the call.
std::shared_ptr<ZPShare> ZPShareManager::providerWithFrame(const json& type) {
  auto provider = getShareObjectByType(type);
  if (provider) provider->setJSFrameContext(JSFrameContext());
  return provider;
}

// Builds at most one provider. The argument must also be a key of the extends map, or
// createShareByType makes nothing.
void ZPShareManager::onAppStarted(const json&) {
  auto app = appContext();
  auto feature = app ? app->getPuginInfo(name()) : std::nullopt;
  if (feature && !feature->argument.empty()) createShareByType(feature->argument);
}

// Uses toCallback because toErrorCallback's answers carry a message too, as in
// {"code":-3,"message":"Unknown error (-3)"}; here the page gets {"code":640018} alone.
void ZPShareManager::answerBareError(const std::string& callbackId, int64_t code) {
  toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, json{{"code", code}}).toJSONString());
}

// ---- actions --------------------------------------------------------------------------------

void ZPShareManager::getServices(const ZPMethod& command) {
  if (!shareLoaded_) loadServices();
  // Set even when the walk built nothing, so later calls to getServices and load don't read the
  // map again.
  shareLoaded_ = true;
  json services = json::array();
  for (const auto& provider : providers_) {
    provider->setJSFrameContext(JSFrameContext());
    services.push_back(provider->JSDict());
  }
  toSucessCallback(command.callbackId(), services);
}

void ZPShareManager::authorize(const ZPMethod& command) {
  auto provider = providerWithFrame(command.getArgumentAtIndex(1));
  if (!provider) return answerBareError(command.callbackId(), kNoProvider);
  // Reached only with a provider in hand; an unknown id has already been answered above.
  outsideAppExchangeStarts();
  provider->authorize(command);
}

void ZPShareManager::forbid(const ZPMethod& command) {
  // The id is argument 0 because this action has no callback id, which also means an unknown
  // provider can't be reported.
  if (auto provider = providerWithFrame(command.getArgumentAtIndex(0))) provider->forbid(command);
}

// Doesn't load providers itself: before getServices, a type that wasn't built at app start or by
// load is answered as not found, even if the map lists it.
void ZPShareManager::send(const ZPMethod& command) {
  auto provider = providerWithFrame(command.getArgumentAtIndex(1));
  if (!provider) return answerBareError(command.callbackId(), kNoProvider);
  outsideAppExchangeStarts();
  provider->send(command);
}

void ZPShareManager::launchMiniProgram(const ZPMethod& command) {
  auto provider = providerWithFrame(command.getArgumentAtIndex(1));
  // A missing provider and one that returns false give the page the same answer. When the provider
  // returns true nothing is sent from here, so any answer is left to it.
  if (!provider || !provider->launchMiniProgram(command)) toErrorCallback(command.callbackId(), kProviderNotFound);
}

void ZPShareManager::openCustomerServiceChat(const ZPMethod& command) {
  auto provider = providerWithFrame(command.getArgumentAtIndex(1));
  if (!provider || !provider->openCustomerServiceChat(command)) toErrorCallback(command.callbackId(), kProviderNotFound);
}

// ---- controls -------------------------------------------------------------------------------

std::shared_ptr<ZPShareControl> ZPShareManager::control(const std::string& id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

// The id decides between making and updating. For an existing id the callback and frame arguments
// are ignored: a control made 100 wide stays so when create is called again with a width of 1.
void ZPShareManager::create(const ZPMethod& command) {
  const std::string id = P::getStringValue(command.getArgumentAtIndex(0), "");
  auto shareControl = control(id);
  if (!shareControl) {
    // Coordinates the page leaves out become 0.
    const CGRect frame{P::getFloatValue(command.getArgumentAtIndex(3), 0), P::getFloatValue(command.getArgumentAtIndex(4), 0),
                       P::getFloatValue(command.getArgumentAtIndex(5), 0), P::getFloatValue(command.getArgumentAtIndex(6), 0)};
    shareControl = std::make_shared<ZPShareControl>(frame);
    shareControl->setCallBackID(P::callbackIdValue(command.getArgumentAtIndex(1)));
    shareControl->setJSFrameContext(JSFrameContext());
    shareControl->setAppContext(appContext());
    // Stored before the view is added, so load and setVisible can find the control even when there
    // was no frame to add it to.
    controls_[id] = shareControl;
    // The stand-in web view is its own scroll view: the control scrolls with the page.
    if (auto frameContext = JSFrameContext()) frameContext->webEngine().webview()->addSubview(shareControl);
  }
  // Applies to new and existing controls alike; without a visible argument the control is hidden.
  shareControl->setHidden(!P::getBoolValue(command.getArgumentAtIndex(2), false));
}

// Needs an earlier create with the same id, and otherwise does nothing. It loads providers but
// leaves shareLoaded_ unset, so the map is walked at each load until getServices has run.
void ZPShareManager::load(const ZPMethod& command) {
  auto shareControl = control(P::getStringValue(command.getArgumentAtIndex(0), ""));
  if (!shareControl) return;
  if (!shareLoaded_) loadServices();
  const auto& type = command.getArgumentAtIndex(1);
  // The text check also protects the get<std::string>() below, which throws on any other JSON
  // type.
  auto provider = type.is_string() ? providerWithFrame(type) : nullptr;
  if (!provider) return;
  shareControl->setBridge(provider);
  shareControl->setEngineType(type.get<std::string>());
  // Comes last so that the bridge and type are in place when the view starts posting events; the
  // page's "auth" event names the type.
  shareControl->setAuthorizeView(provider->getAuthorizeControl());
}

void ZPShareManager::setVisible(const ZPMethod& command) {
  auto shareControl = control(P::getStringValue(command.getArgumentAtIndex(0), ""));
  auto visible = visibleFlag(command.getArgumentAtIndex(1));
  // An unclear value changes nothing here, whereas create falls back to hidden.
  if (shareControl && visible) shareControl->setHidden(!*visible);
}

// ---- the system share sheet -----------------------------------------------------------------

std::optional<std::string> ZPShareManager::urlWithPath(const std::string& path) const {
  auto app = appContext();
  return app ? shareURLWithPath(path, JSFrameContext(), *app) : std::nullopt;
}

void ZPShareManager::sendWithSystem(const ZPMethod& command) {
  const std::string callbackId = command.callbackId();
  // No message, or one that is no object: nothing to share.
  auto message = ZPShareMessage::msgWithDict(command.getArgumentAtIndex(1));
  if (!message) return toErrorCallback(callbackId, kShareParameterError, kShareParameterErrorText);
  auto app = appContext();
  auto frame = JSFrameContext();

  std::vector<UIActivityItem> items;
  // Each item fills one of three places: text, image or URL. They are added in the order content,
  // pictures, href.
  if (message->content) items.push_back({message->content, nullptr, std::nullopt});
  // Thumbnails replace the pictures and are not added to them, even if none of the thumbnails can
  // be read.
  const auto& pictures = message->thumbs ? message->thumbs : message->pictures;
  if (pictures && app)
    for (const auto& picture : *pictures) {
      // An entry that is no text, can't be read or doesn't decode is left out, and the rest still
      // go. The sheet is shown even if no item remains.
      auto path = P::stringValueOrNone(picture);
      auto data = path ? readSharedFile(*path, frame, *app) : std::nullopt;
      if (auto image = data ? UIImage::imageWithData(*data) : nullptr) items.push_back({std::nullopt, image, std::nullopt});
    }
  if (message->href) items.push_back({std::nullopt, nullptr, message->href});

  auto sheet = std::make_shared<UIActivityViewController>(std::move(items));
  // On a tablet UIKit shows this sheet as a popover, which needs a view and a rectangle to point
  // at.
  if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad && frame) {
    sheet->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    auto popover = sheet->popoverPresentationController();
    const CGRect bounds = frame->view()->frame();
    popover->setSourceView(frame->view());
    // A one-point anchor at the middle of the bottom edge: a view of 768 by 1024 gives x 384, y
    // 1024.
    popover->setSourceRect(CGRect{bounds.size.width / 2, bounds.size.height, 1, 1});
    // UIKit's up, down, left and right flags together: 1 + 2 + 4 + 8.
    popover->setPermittedArrowDirections(15);
  }
  // The weak reference keeps the sheet from holding the manager alive; once the manager is gone,
  // the outcome is dropped.
  sheet->setCompletionWithItemsHandler([weak = weakAs<ZPShareManager>(), callbackId](auto, bool completed) {
    auto self = weak.lock();
    if (!self) return;
    if (completed) self->toSucessCallback(callbackId, int64_t{0});
    else self->toErrorCallback(callbackId, -2, "user cancelled");
  });
  presentSheet(sheet, callbackId);
}

// Presents the sheet or answers -3. It may call itself again later, so callers must not take its
// return as proof that the sheet is up.
void ZPShareManager::presentSheet(const std::shared_ptr<UIActivityViewController>& sheet, const std::string& callbackId) {
  auto root = rootViewController();
  // A controller that already presents another can't present a second one, so the one now showing
  // is used instead.
  if (!root || root->presentedViewController()) root = vn_findCurrentShowingViewController();
  // A controller on its way out (the last sheet, just answered) would take the new one with
  // it, unanswered.
  if (root && root->isBeingDismissed()) {
    // The retry picks the presenter afresh, because the one found now will be gone by then. The
    // closure keeps the sheet alive meanwhile.
    return root->whenDismissed([weak = weakAs<ZPShareManager>(), sheet, callbackId] {
      if (auto self = weak.lock()) self->presentSheet(sheet, callbackId);
    });
  }
  if (root) root->presentViewController(sheet, true);
  // With no presenting controller the sheet never appeared and its completion handler won't run,
  // so the error has to be sent here.
  if (!root || sheet->presentingViewController() == nullptr) toErrorCallback(callbackId, -3, "share error");
}

void ZPShareManager::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  // The providers go along because prepare and providerWithFrame gave them the frame too.
  letGoOfFrame(*this, providers_, frame);
}

// The class name must match the one in the feature's manifest entry. Method names end in a colon,
// while pages call the plain action, such as "send".
void registerZPShareManager(ClassTable& table) {
  table.add<ZPShareManager>("ZPShareManager", "ZPPlugin")
      .method("getServices:", &ZPShareManager::getServices)
      .method("authorize:", &ZPShareManager::authorize)
      .method("forbid:", &ZPShareManager::forbid)
      .method("send:", &ZPShareManager::send)
      .method("launchMiniProgram:", &ZPShareManager::launchMiniProgram)
      .method("openCustomerServiceChat:", &ZPShareManager::openCustomerServiceChat)
      .method("create:", &ZPShareManager::create)
      .method("load:", &ZPShareManager::load)
      .method("setVisible:", &ZPShareManager::setVisible)
      .method("sendWithSystem:", &ZPShareManager::sendWithSystem);
}
