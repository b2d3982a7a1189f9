/*
 * Page calls reach a camera scan view by its uuid through one map shared by the whole process, so
 * a page that did not make a view can still drive it or listen to it. Barcode makes and registers
 * a view, start sets its options and marks it as scanning, and a read comes back through
 * captureResult, which clears that mark and answers each listening frame. A further read therefore
 * needs another start. The view last started is also held per instance, for resizing and for
 * pausing and resuming with the app. Picture files take a separate path through decodeFile, which
 * touches no view. Closing a view removes its uuid but leaves the page's barcode id behind, so
 * lookups by that id check both maps.
 */
#include "plugins/barcode/ZPBarcode.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeResult.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImageScaling.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIImage.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/BarcodePageFormat.h"
#include "plugins/barcode/ScanlineLayer.h"
#include "plugins/barcode/ZPBarcodeOverlayView.h"
#include "plugins/barcode/ZPBarcodeScanView.h"

using json = nlohmann::json;

namespace {
constexpr const char* kCharsetMarker = "QXWRT:Q:X:W:R:TT:R:W:X:Q:TWRXQ";

// Numbers, null, objects and absent values give nullopt instead of the exception get would throw,
// so a uuid of 42 counts as no uuid and is not turned into "42".
std::optional<std::string> textOf(const json& value) {
  return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

// The degrees a picture of that orientation is turned to stand upright.
double uprightDegrees(UIImageOrientation orientation) {
  switch (orientation) {
    case UIImageOrientation::Down: return 180;
    case UIImageOrientation::Left: return 270;
    case UIImageOrientation::Right: return 90;
    default: return 0;
  }
}

// An even integer part gets 1 added, so both sides are odd.
int oddSide(double side) {
  // The cast drops the fraction before the parity test: 300 gives 301, 301.7 gives 301 and 0 gives
  // 1.
  const int whole = static_cast<int>(side);
  return whole % 2 == 0 ? whole + 1 : whole;
}
}  // namespace

// Returned by reference, so callers change the one shared map. The function-local static is built
// on first use, which avoids depending on the initialization order of other statics.
std::map<std::string, std::shared_ptr<ZPBarcodeScanView>>& ZPBarcode::scanViewRegistry() {
  static std::map<std::string, std::shared_ptr<ZPBarcodeScanView>> views;
  return views;
}

std::map<std::string, std::string>& ZPBarcode::barcodeIdRegistry() {
  static std::map<std::string, std::string> ids;
  return ids;
}

// With M for the marker, "abcMGBK" splits into "abc" and "GBK", giving message "abc" and charSet
// "GBK". "abc" gives one part and "aMbMc" three, so both are passed on whole, markers included.
// Empty text still gives one empty part, because the tail is pushed before the loop ends.
json ZPBarcode::decodeResutWithText(const std::string& text, int64_t format, const std::optional<std::string>& file) {
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t at = text.find(kCharsetMarker, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + std::string(kCharsetMarker).size();
  }
  const bool split = parts.size() == 2;
  return {{g_qlr_string_message, split ? parts[0] : text},
          {g_qlr_string_type, format},
          {g_qlr_string_file, file ? json(*file) : json()},
          {"charSet", split ? parts[1] : std::string("UTF-8")}};
}

// Builds a fresh style on each call, so a colour the page leaves out, or gives as something other
// than text, is unset in the result and not carried over from an earlier style.
ScanviewStyle ZPBarcode::JSStyle2Native(const json& styles) {
  ScanviewStyle style;
  if (!styles.is_object()) return style;
  auto colour = [&](const char* key) -> std::optional<UIColor> {
    auto text = textOf(ZPPluginParamHelper::member(styles, key));
    return text ? UIColor::colorWithCSS(*text) : std::nullopt;
  };
  style.frameColor = colour("frameColor");
  style.scanBackground = colour(g_qlr_string_background);
  style.scanbarColor = colour("scanbarColor");
  return style;
}

// Looks for the keys and not their values: {"left": null} already counts as placing the view and
// gives false.
bool ZPBarcode::JSStyle2NativeLayout(const json& styles) {
  if (!styles.is_object()) return true;
  for (const char* key : {g_qlr_string_left, g_qlr_string_top, g_qlr_string_width, g_qlr_string_height})
    if (styles.contains(key)) return false;
  return true;
}

// The detour through float rounds to single precision before widening again, so 0.1 arrives as
// about 0.1000000015. The 0 is the fallback for an element that gives no number.
CGRect ZPBarcode::JSRect2CGRect(const json& rect) {
  auto at = [&](size_t i) {
    return static_cast<double>(static_cast<float>(ZPPluginParamHelper::getFloatValue(ZPPluginParamHelper::at(rect, i), 0)));
  };
  return CGRect{{at(0), at(1)}, {at(2), at(3)}};
}

// Null stands both for a uuid that is not text and for one with no registered view, so callers
// need a single check before using the result.
std::shared_ptr<ZPBarcodeScanView> ZPBarcode::viewFor(const json& uuid) const {
  auto text = textOf(uuid);
  if (!text) return nullptr;
  auto found = scanViewRegistry().find(*text);
  return found == scanViewRegistry().end() ? nullptr : found->second;
}

// Arguments are uuid, callback id, page barcode id, rect, filters, styles and the charset flag, in
// that order. Both error checks come before anything is registered, so a refused call leaves no
// view and no barcode id. Filters are checked first: bad filters together with a bad uuid answer
// -3, not -1.
void ZPBarcode::Barcode(const ZPMethod& method) {
  const auto uuid = textOf(method.getArgumentAtIndex(0));
  const std::string callbackId = ZPPluginParamHelper::callbackIdValue(method.getArgumentAtIndex(1));
  const auto pageId = textOf(method.getArgumentAtIndex(2));
  const json& rect = method.getArgumentAtIndex(3);
  const json& styles = method.getArgumentAtIndex(5);
  const bool autoDecodeCharset = ZPPluginParamHelper::getBoolValue(method.getArgumentAtIndex(6), false);
  auto hints = BarcodeCapture::decodeHintsWithFilters(method.getArgumentAtIndex(4));
  if (!hints) return toErrorCallback(callbackId, -3);
  if (!uuid) return toErrorCallback(callbackId, -1);  // no view to make: the parameter error
  // A page id whose view is still registered keeps that view, and the call ends without an answer.
  // The second lookup matters because close removes the uuid but not the page id; such a leftover
  // id falls through and is pointed at the new view below.
  if (pageId) {
    auto known = barcodeIdRegistry().find(*pageId);
    if (known != barcodeIdRegistry().end() && scanViewRegistry().contains(known->second)) return;
  }
  // Without an array the view starts with an empty frame, and the condition at the end of this
  // method then does not attach it to the page.
  const CGRect frame = rect.is_array() ? JSRect2CGRect(rect) : CGRect{};
  auto view = ZPBarcodeScanView::make(frame, styles, selfAs<ZPPlugin>());
  // Handed over as a weak pointer, so this link alone does not keep the plugin alive for as long
  // as the registry holds the view.
  view->setDelegate(std::weak_ptr<ZPBarcodeScanViewDelegate>(selfAs<ZPBarcode>()));
  view->overlayView()->setStyle(JSStyle2Native(styles));
  view->setClipsToBounds(true);
  view->capture()->setHints(*hints);
  view->capture()->setTorch(false);
  view->capture()->setAutoDecodeCharset(autoDecodeCharset);
  scanViewRegistry()[*uuid] = view;
  if (pageId) barcodeIdRegistry()[*pageId] = *uuid;
  // The key must be a frame id, because captureResult looks the frames up by it. The method's
  // htmlID stands in when there is no frame context.
  auto frameContext = JSFrameContext();
  const std::string frameId = frameContext ? frameContext->frameID() : method.htmlID;
  view->callbackStack()[frameId] = callbackId;
  // The view joins the web view only if the styles do not place it, a rect was given and there is
  // a frame. Otherwise it is registered but unattached, and can be fetched through
  // __getNativeViewById. The frame id recorded here is what onAppFrameWillClose matches to take
  // the view down with its page.
  if (JSStyle2NativeLayout(styles) && rect.is_array() && frameContext) {
    view->setBelongFrameId(frameId);
    frameContext->webEngine().webview()->addSubview(view);
  }
}

ZPBarcode::StartSettings ZPBarcode::applyStartOptions(ZPBarcodeScanView& view, const json& options,
                                                      const std::shared_ptr<QLRCoreApp>& app, const std::string& baseURL) {
  StartSettings settings;
  settings.saveFrame = ZPPluginParamHelper::getBoolValueInDict(options, "conserve", false);
  // Each start names its own frame file; without a name nothing is saved.
  view.capture()->setCaptureToFilename(std::nullopt);
  auto filename = textOf(ZPPluginParamHelper::member(options, g_qlr_string_filename));
  // Saving needs the flag, a name and an app together. If one is absent or the path is refused,
  // framePath stays empty while saveFrame keeps the page's wish, and captureResult then reports a
  // null file.
  if (settings.saveFrame && filename && app) {
    const std::string path = JLPathUtil::absolutePath(*filename, "barcode_", g_qlr_string_jpg, *app);
    // The page names where the frame is written: only inside the writable roots.
    if (!path.empty() && JLPathUtil::allowsWritePath(path, *app)) {
      settings.framePath = path;
      view.capture()->setCaptureToFilename(path);
    }
  }
  view.setVibrate(ZPPluginParamHelper::getBoolValueInDict(options, "vibrate", true));
  // Lowercased just for comparing with the two keywords. The path branch reads the option again in
  // its original case, since changing the case could name a different file.
  const std::string sound = lowercaseString(ZPPluginParamHelper::getStringValueInDict(options, "sound", g_qlr_string_default));
  std::optional<std::string> soundPath;
  if (sound == g_qlr_string_default) {  // the bundled beep
    soundPath = NSBundle::mainBundle().pathForResource("beep-beep", "caf", "QueloraApi.bundle");
  } else if (sound != g_qlr_string_none && app) {
    // The page names the file: only one pages may read.
    soundPath = JLPathUtil::h5Path2ReadablePath(ZPPluginParamHelper::getStringValueInDict(options, "sound", ""), baseURL, *app);
  }
  if (soundPath && !soundPath->empty()) view.setSoundToPlay("file://" + *soundPath);
  return settings;
}

// A start for an unknown view or one already scanning is ignored without an answer. Options that
// are not an object skip applyStartOptions, leaving the view's settings and the two saved-frame
// fields as they are.
void ZPBarcode::start(const ZPMethod& method) {
  auto view = viewFor(method.getArgumentAtIndex(0));
  if (!view || view->scaning()) return;
  const json& options = method.getArgumentAtIndex(1);
  if (options.is_object()) {
    auto frame = JSFrameContext();
    auto settings = applyStartOptions(*view, options, appContext(), frame ? frame->baseURL() : std::string());
    decodeImgWToFile_ = settings.saveFrame;
    decodeImgPath_ = settings.framePath;
  }
  view->setScaning(true);
  view->resumeScan();
  curScanWidget_ = view;
}

// Does nothing for a view that is not scanning, which includes one that has just delivered a read,
// since captureResult has already cleared the mark. The saved path may stay behind, but it is not
// used while decodeImgWToFile_ is false.
void ZPBarcode::cancelView(ZPBarcodeScanView& view) {
  if (!view.scaning()) return;
  decodeImgWToFile_ = false;
  view.setScaning(false);
  view.pauseScan();
  curScanWidget_.reset();
}

void ZPBarcode::cancel(const ZPMethod& method) {
  if (auto view = viewFor(method.getArgumentAtIndex(0))) cancelView(*view);
}

void ZPBarcode::close(const ZPMethod& method) {
  auto view = viewFor(method.getArgumentAtIndex(0));
  if (!view) return;
  view->clearListener();
  cancelView(*view);
  // cancelView returns early when the view is not scanning, for example after a read, so the
  // pointer is dropped here as well.
  curScanWidget_.reset();
  view->removeFromSuperview();
  // The get cannot throw here: viewFor returns a view only for a text uuid. The local pointer
  // keeps the view alive until this method returns.
  scanViewRegistry().erase(method.getArgumentAtIndex(0).get<std::string>());
}

void ZPBarcode::setFlash(const ZPMethod& method) {
  auto view = viewFor(method.getArgumentAtIndex(0));
  const json& on = method.getArgumentAtIndex(1);
  // A value that is not a number leaves the torch as it was.
  if (view && ZPPluginParamHelper::isNumber(on)) view->capture()->setTorch(ZPPluginParamHelper::getBoolValue(on, false));
}

void ZPBarcode::setStyle(const ZPMethod& method) {
  auto view = viewFor(method.getArgumentAtIndex(0));
  const json& styles = method.getArgumentAtIndex(1);
  if (!view || !styles.is_object()) return;
  view->setOptions(styles);
  // Replaces the whole overlay style: a colour missing from this call becomes unset. The layout
  // and display requests that follow make the overlay and its scan line show the new colours.
  view->overlayView()->setStyle(JSStyle2Native(styles));
  view->overlayView()->setNeedsLayout();
  view->overlayView()->setNeedsDisplay();
  view->overlayView()->scanLineLayer()->setNeedsDisplay();
}

// Takes no uuid: argument 0 is already the rect, and it applies to the view last started. With no
// such view the call has no effect.
void ZPBarcode::resize(const ZPMethod& method) {
  if (curScanWidget_) curScanWidget_->setFrame(JSRect2CGRect(method.getArgumentAtIndex(0)));
}

// Holds one callback per frame, so a second call from the same page replaces its first, while
// another page's entry is kept beside it.
void ZPBarcode::addCallBack(const ZPMethod& method) {
  auto view = viewFor(method.getArgumentAtIndex(0));
  if (!view) return;
  auto frame = JSFrameContext();
  view->callbackStack()[frame ? frame->frameID() : method.htmlID] =
      ZPPluginParamHelper::callbackIdValue(method.getArgumentAtIndex(1));
}

ZPSyncResult ZPBarcode::getBarcodeById(const ZPMethod& method) {
  auto pageId = textOf(method.getArgumentAtIndex(0));
  // An id that is not text becomes the end iterator too, so the next line handles it together with
  // an unknown id.
  auto known = pageId ? barcodeIdRegistry().find(*pageId) : barcodeIdRegistry().end();
  if (known == barcodeIdRegistry().end() || !scanViewRegistry().contains(known->second)) return resultWithNull();
  return resultWithJSON({{"uuid", known->second}, {"filters", "null"}, {"options", "null"}, {"autoDecodeCharset", 0}});
}

std::shared_ptr<UIView> ZPBarcode::__getNativeViewById(const std::string& uuid) {
  auto found = scanViewRegistry().find(uuid);
  return found == scanViewRegistry().end() ? nullptr : found->second;
}

// Checks run in the order path, picture, filters, so a missing picture with bad filters answers -4
// and not -3. Without an app no path can be resolved, which also ends in -4.
ZPBarcode::FileDecode ZPBarcode::decodeFile(const json& pagePath, const json& filters, bool autoDecodeCharset,
                                            const std::shared_ptr<QLRCoreApp>& app) {
  FileDecode out;
  auto failed = [](int64_t code) {
    FileDecode f;
    f.code = code;
    return f;
  };
  auto text = textOf(pagePath);
  if (!text) return failed(-1);
  auto path = app ? JLPathUtil::absolutePath(*text, *app) : std::nullopt;
  // A file the page may not read is as absent as a missing one.
  auto image = path && JLPathUtil::allowsReadPath(*path, *app) ? UIImage::imageWithContentsOfFile(*path) : nullptr;
  if (!image || !image->CGImage()) return failed(-4);
  auto rotated = BarcodeCapture::createRotatedImage(image->CGImage(), uprightDegrees(image->imageOrientation()));
  // A 300 by 200 picture is redrawn at 301 by 201. The sides are taken after the rotation, since a
  // quarter turn swaps width and height.
  auto redrawn = rotated ? CGImageCreateScaled(*rotated, oddSide(rotated->width()), oddSide(rotated->height())) : nullptr;
  if (!redrawn) return failed(-4);
  auto hints = BarcodeCapture::decodeHintsWithFilters(filters);
  if (!hints) return failed(-3);
  NSError error;
  if (auto result = BarcodeCapture::decodeWithCGImage(*redrawn, &*hints, &error, autoDecodeCharset)) {
    out.text = result->text;
    out.format = scanBarcodeFormat(*result);
    return out;
  }
  // The fallback gets the picture alone, without the hints, and its success leaves format at 0.
  // The error from the first reader is used only if this one also finds nothing.
  out.text = BarcodeCapture::scQRReaderForImage(*redrawn);
  if (!out.text.empty()) return out;
  out.code = 3;
  out.errorText = error.localizedDescription();
  return out;
}

// Argument 0 is the callback id, so the picture path is argument 1. A success echoes the page's
// own path text as the file, not the resolved absolute path.
void ZPBarcode::scan(const ZPMethod& method) {
  const std::string callbackId = method.callbackId();
  auto decoded = decodeFile(method.getArgumentAtIndex(1), method.getArgumentAtIndex(2),
                            ZPPluginParamHelper::getBoolValue(method.getArgumentAtIndex(3), false), appContext());
  if (decoded.code != 0) return toErrorCallback(callbackId, decoded.code);
  toSucessCallback(callbackId, decodeResutWithText(decoded.text, decoded.format, textOf(method.getArgumentAtIndex(1))));
}

void ZPBarcode::captureResult(ZPBarcodeScanView& view, std::shared_ptr<BarcodeResult> result) {
  auto app = appContext();
  std::optional<std::string> file;
  if (decodeImgWToFile_ && decodeImgPath_ && app) file = JLPathUtil::relativePath(*decodeImgPath_, *app);
  // Cleared before the answers go out, so that a start made by a page on hearing the read is not
  // turned away by the check in start.
  view.setScaning(false);
  auto answer = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK,
                                                 decodeResutWithText(result->text, scanBarcodeFormat(*result), file));
  // The same callback id serves the reads of later starts, so the page must not drop it after this
  // answer.
  answer.setKeepCallback(true);
  const std::string text = answer.toJSONString();
  // Walks a copy of the map, so a callback added during delivery cannot disturb the loop. Frames
  // the app no longer finds are skipped.
  for (const auto& [frameId, callbackId] : std::map<std::string, std::string>(view.callbackStack()))
    if (auto frame = app ? app->frameWithId(frameId) : nullptr) frame->deliverCallback(callbackId, text);
}

std::string ZPBarcode::errorMsgWithCode(int64_t code) {
  if (code == 3) return VNLocalizable::devLocalizedStringForKey("The specified barcode was not found");
  // The native-page module's text for the same case.
  if (code == -4) return VNLocalizable::devLocalizedStringForKey("NotFound");
  return ZPPlugin::errorMsgWithCode(code);
}

void ZPBarcode::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  if (!frame) return;
  auto& views = scanViewRegistry();
  for (auto it = views.begin(); it != views.end(); ++it) {
    if (it->second->belongFrameId() != frame->frameID()) continue;
    // A copy of the pointer, so erasing the entry below does not destroy the view while it is
    // still in use.
    auto view = it->second;
    view->clearListener();
    view->pauseScan();
    view->removeFromSuperview();
    views.erase(it);
    return;  // one view per call
  }
}

void ZPBarcode::onAppClose() {
  // Empties the registry before any view is torn down, so a lookup made during the teardown finds
  // nothing. The local map keeps the views alive until the loop is done.
  auto views = std::exchange(scanViewRegistry(), {});
  barcodeIdRegistry().clear();
  curScanWidget_.reset();
  for (const auto& [uuid, view] : views) {
    view->clearListener();
    cancelView(*view);
    view->removeFromSuperview();
  }
}

// Pauses without clearing the scanning mark. That mark is how onAppEnterForeground tells an
// interrupted scan, which it resumes, from one that already ended with a read.
void ZPBarcode::onAppEnterBackground() {
  if (curScanWidget_) curScanWidget_->pauseScan();
}

void ZPBarcode::onAppEnterForeground() {
  if (curScanWidget_ && curScanWidget_->scaning()) curScanWidget_->resumeScan();
}

// Being public in the header is not enough for a page action: one that is not added here is not in
// the class table. The delegate and app event overrides are virtual calls and need no entry.
void registerZPBarcode(ClassTable& table) {
  table.add<ZPBarcode>("ZPBarcode", "ZPPlugin")
      .method("Barcode:", &ZPBarcode::Barcode)
      .method("start:", &ZPBarcode::start)
      .method("cancel:", &ZPBarcode::cancel)
      .method("close:", &ZPBarcode::close)
      .method("setFlash:", &ZPBarcode::setFlash)
      .method("setStyle:", &ZPBarcode::setStyle)
      .method("resize:", &ZPBarcode::resize)
      .method("addCallBack:", &ZPBarcode::addCallBack)
      .method("getBarcodeById:", &ZPBarcode::getBarcodeById)
      .method("scan:", &ZPBarcode::scan)
      .method("__getNativeViewById:", &ZPBarcode::__getNativeViewById);
}
