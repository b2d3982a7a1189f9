/*
 * Puts a camera scan view on a native page and reports what it reads. Attributes are stored at
 * creation, loadView builds the view from them, and page calls then start or cancel it. The view's
 * scaning flag ties the parts together: start sets it, cancel and a read clear it, and going to
 * the background pauses without touching it, so the return knows whether to resume. When the
 * filters are refused there is no view, and start, cancel and setFlash do nothing. A module
 * derived from the component decodes picture files instead.
 */
#include "plugins/barcode/WXBarcodeComponent.h"

#include "platform/barcode/BarcodeResult.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/pageengine/WXConvert.h"
#include "platform/pageengine/WXExportedMethods.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/BarcodePageFormat.h"
#include "plugins/barcode/ZPBarcode.h"
#include "plugins/barcode/ZPBarcodeOverlayView.h"
#include "plugins/barcode/ZPWXBarcodeScanView.h"

using json = nlohmann::json;

namespace {
// The core's running app, against which native pages' paths resolve.
std::shared_ptr<QLRCoreApp> runningApp() {
  auto core = QLRCore::Instance();
  return core ? core->appManager().getFirstApp() : nullptr;
}

// Anything but a string counts as no colour, which leaves the default to the caller.
std::optional<UIColor> colourOf(const json& attributes, const char* key) {
  const json& value = ZPPluginParamHelper::member(attributes, key);
  return value.is_string() ? UIColor::colorWithCSS(value.get<std::string>()) : std::nullopt;
}
}  // namespace

WXBarcodeComponent::~WXBarcodeComponent() {
  // The centre knows this object by its address, so the entries must go before the object does.
  NSNotificationCenter::defaultCenter().removeObserver(this);
  close();
}

void WXBarcodeComponent::initWithRef(const std::string& ref, const std::string& type, const json& styles,
                                     const json& attributes, const std::vector<std::string>& events,
                                     std::weak_ptr<WXSDKInstance> weexInstance) {
  WXComponent::initWithRef(ref, type, styles, attributes, events, std::move(weexInstance));
  pattributes_ = attributes;
  // Taken only here: updateAttributes replaces pattributes_ but not the filters, so the formats
  // stay those given at creation.
  filters_ = ZPPluginParamHelper::member(attributes, "filters");
}

std::shared_ptr<UIView> WXBarcodeComponent::loadView() {
  barcodeView_ = BarcodeWithPattributes(pattributes_);
  return barcodeView_;
}

std::shared_ptr<ZPWXBarcodeScanView> WXBarcodeComponent::BarcodeWithPattributes(const json& attributes) {
  auto hints = BarcodeCapture::decodeHintsWithFilters(filters_);
  if (!hints) {
    // Heard only if addEvent("error") came before the view was built, since the event is not
    // repeated later.
    if (isOnerror_) fireEvent("error", errorWithid(-3, "Not Support"));
    return nullptr;
  }
  auto view = ZPWXBarcodeScanView::make(CGRect{});
  view->setDelegate(std::weak_ptr<ZPBarcodeScanViewDelegate>(selfAs<WXBarcodeComponent>()));
  view->setAutostart(ZPPluginParamHelper::getBoolValueInDict(attributes, "autostart", false));
  // On the first load barcodeView_ is still null here, so JSStyle2Native takes autostart from the
  // attributes.
  view->overlayView()->setStyle(JSStyle2Native(attributes));
  if (!view->autostart()) {
    auto background = colourOf(attributes, "background");
    view->setPbackGroundColor(background ? background : UIColor::blackColor());
  }
  view->setClipsToBounds(true);
  view->capture()->setHints(*hints);
  view->capture()->setTorch(false);
  view->capture()->setAutoDecodeCharset(WXConvert::BOOL(ZPPluginParamHelper::member(attributes, "autoDecodeCharset")));
  // Comes after the hints, torch and character-set setting, so that an autostarting view begins
  // with them in place.
  view->setScaning(view->autostart());
  return view;
}

ScanviewStyle WXBarcodeComponent::JSStyle2Native(const json& attributes) const {
  ScanviewStyle style;
  if (!attributes.is_object()) return style;
  style.frameColor = colourOf(attributes, "frameColor");
  style.scanbarColor = colourOf(attributes, "scanbarColor");
  // An existing view is asked first because an update may leave autostart out. With {"frameColor":
  // "#ffffff"} alone, the attributes would answer false and give a running autostart view the
  // black waiting background.
  const bool waiting = barcodeView_ ? !barcodeView_->autostart()
                                    : !ZPPluginParamHelper::getBoolValueInDict(attributes, "autostart", false);
  auto background = colourOf(attributes, "background");
  style.scanBackground = waiting ? (background ? background : UIColor::blackColor()) : UIColor::clearColor();
  return style;
}

void WXBarcodeComponent::viewDidLoad() {
  auto& center = NSNotificationCenter::defaultCenter();
  // The observers hold a weak reference, so the notification centre does not keep the component
  // alive.
  std::weak_ptr<WXBarcodeComponent> weak = selfAs<WXBarcodeComponent>();
  center.addObserver(this, UIApplicationDidEnterBackgroundNotification, [weak](const NSNotification&) {
    if (auto self = weak.lock()) self->onAppEnterBackground();
  });
  center.addObserver(this, UIApplicationWillEnterForegroundNotification, [weak](const NSNotification&) {
    if (auto self = weak.lock()) self->onAppEnterForeground();
  });
}

void WXBarcodeComponent::updateAttributes(const json& attributes) {
  // Stored before the checks, so an update that arrives ahead of loadView still shapes the view
  // built later.
  pattributes_ = attributes;
  if (!attributes.is_object() || !barcodeView_) return;
  // The style is built from this update alone and replaces the old one whole: a colour the update
  // omits returns to its default.
  auto style = JSStyle2Native(attributes);
  if (!barcodeView_->autostart()) barcodeView_->setPbackGroundColor(style.scanBackground);  // the waiting colour
  barcodeView_->overlayView()->setStyle(style);
  barcodeView_->overlayView()->setNeedsLayout();
  barcodeView_->overlayView()->setNeedsDisplay();
}

void WXBarcodeComponent::addEvent(const std::string& event) {
  if (event == "marked") isOnmarked_ = true;
  if (event == "error") isOnerror_ = true;
}

void WXBarcodeComponent::removeEvent(const std::string& event) {
  if (event == "marked") isOnmarked_ = false;
  if (event == "error") isOnerror_ = false;
}

void WXBarcodeComponent::start(const WXMethodCall& call) {
  // While a scan runs, a second start is ignored together with its options. A read clears the
  // flag, so the page can start again after each result.
  if (!barcodeView_ || barcodeView_->scaning()) return;
  const json& options = call.argument(0);
  if (options.is_object()) {
    auto app = runningApp();
    auto settings = ZPBarcode::applyStartOptions(*barcodeView_, options, app, app ? app->workRootPath() : std::string());
    // Both settings outlive the scan: a start without an options object reuses them, unless cancel
    // has switched saving off.
    decodeImgWToFile_ = settings.saveFrame;
    decodeImgPath_ = settings.framePath;
  }
  barcodeView_->setScaning(true);
  barcodeView_->resumeScan();
}

void WXBarcodeComponent::cancel(const WXMethodCall&) {
  if (!barcodeView_ || !barcodeView_->scaning()) return;
  decodeImgWToFile_ = false;
  barcodeView_->setScaning(false);
  barcodeView_->pauseScan();
}

void WXBarcodeComponent::setFlash(const WXMethodCall& call) {
  const json& on = call.argument(0);
  // A value that isNumber refuses leaves the torch as it is, where the false default would have
  // turned it off.
  if (barcodeView_ && ZPPluginParamHelper::isNumber(on)) barcodeView_->capture()->setTorch(ZPPluginParamHelper::getBoolValue(on, false));
}

void WXBarcodeComponent::close() {
  if (!barcodeView_) return;
  // Listeners go first, so stopping the view reports nothing back. cancel works through
  // barcodeView_ and so must precede the reset. A second close returns at once, which lets the
  // destructor call it after an earlier one.
  barcodeView_->clearListener();
  cancel({});
  barcodeView_->removeFromSuperview();
  barcodeView_.reset();
}

void WXBarcodeComponent::captureResult(ZPBarcodeScanView& view, std::shared_ptr<BarcodeResult> result) {
  std::optional<std::string> file;
  auto app = runningApp();
  // The page gets a path relative to its app. If saving is off, or there is no path or running
  // app, the file stays absent.
  if (decodeImgWToFile_ && decodeImgPath_ && app) file = JLPathUtil::relativePath(*decodeImgPath_, *app);
  // Cleared before the event is fired, so a start made in answer to "marked" is not turned away as
  // already scanning. It is cleared even when no page listens.
  view.setScaning(false);
  if (isOnmarked_) fireEvent("marked", decodeResutWithText(result->text, scanBarcodeFormat(*result), file));
}

void WXBarcodeComponent::onAppEnterBackground() {
  if (barcodeView_) barcodeView_->pauseScan();
}

void WXBarcodeComponent::onAppEnterForeground() {
  if (barcodeView_ && barcodeView_->scaning()) barcodeView_->resumeScan();
}

json WXBarcodeComponent::decodeResutWithText(const std::string& text, int64_t format, const std::optional<std::string>& file) {
  // The split separates the message from its character set. In a success "code" is the barcode
  // format, while in a failure it is an error number, so a page must look at "type" first.
  json split = ZPBarcode::decodeResutWithText(text, format, file);
  return {{"detail", {{"type", "success"}, {"code", format}, {"message", split["message"]}, {"file", split["file"]},
                      {"charSet", split["charSet"]}}}};
}

json WXBarcodeComponent::errorWithid(int64_t code, const std::string& errorMes) {
  return {{"detail", {{"type", "fail"}, {"code", code}, {"message", errorMes}}}};
}

void WXBarcodeModule::scan(const WXMethodCall& call) {
  const json& path = call.argument(0);
  json answer;
  if (!path.is_string()) {
    answer = errorWithid(-98, "not path");
  } else {
    // Argument 1 is the callback's place in the exported selector, hence the jump from 0 to 2.
    auto decoded = ZPBarcode::decodeFile(path, call.argument(2), WXConvert::BOOL(call.argument(3)), runningApp());
    switch (decoded.code) {
      // The answer repeats the path exactly as the page passed it, not the resolved one.
      case 0: answer = decodeResutWithText(decoded.text, decoded.format, path.get<std::string>()); break;
      case -4: answer = errorWithid(-4, "NotFound"); break;
      case -3: answer = errorWithid(-3, "Not Support"); break;
      // Any other failure is reported as code 3, and only its text tells the cases apart.
      default: answer = errorWithid(3, decoded.errorText); break;
    }
  }
  if (call.callback) call.callback(answer, false);
}

void registerWXBarcode(ClassTable& table) {
  table.add<WXBarcodeComponent>("WXBarcodeComponent", "WXComponent");
  WXExportedMethods::exportMethod("WXBarcodeComponent", "start:", &WXBarcodeComponent::start);
  WXExportedMethods::exportMethod("WXBarcodeComponent", "cancel", &WXBarcodeComponent::cancel);
  WXExportedMethods::exportMethod("WXBarcodeComponent", "setFlash:", &WXBarcodeComponent::setFlash);
  table.add<WXBarcodeModule>("WXBarcodeModule", "WXBarcodeComponent");
  WXExportedMethods::exportMethod("WXBarcodeModule", "scan:callback:filters:autoDecodeCharSet:", &WXBarcodeModule::scan);
  NativePageEngine::shared().registerComponent("barcode", "WXBarcodeComponent");
  NativePageEngine::shared().registerModule("barcode", "WXBarcodeModule");
}
