/*
 * Keeps the bitmaps that pages make, fill, save and drop by id. A page first adds an entry with
 * Bitmap:; load, loadBase64Data and captureWebview then put a picture in it, and save and
 * toBase64Data read it back out. The list bitmaps_ is the state they share, and it is searched and
 * changed on the main thread. Saving and the test for a white capture go to the background queue
 * and come back to the main thread to answer.
 */
#include "plugins/core/nview/ZPNativeObj.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/ui/UIImage.h"
#include "plugins/core/nview/ZPBitmapObj.h"
#include "plugins/core/nview/ZPNativeObjActions.h"
#include "plugins/core/nview/ZPNativeObjCapture.h"

using nlohmann::json;
using Helper = ZPPluginParamHelper;

namespace {
bool isNonEmptyText(const json& value) { return value.is_string() && !value.get<std::string>().empty(); }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && lowercaseString(a) == lowercaseString(b);
}

std::string extensionOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension, while "/a/c.png"
  // has "png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// What save: reads from its options slot.
struct SaveOptions {
  bool overwrite = false;
  int64_t format = 1;  // 0 PNG, 1 JPEG
  double quality = 0.5;
  json clip;  // null when none
};

SaveOptions saveOptionsFrom(const json& options, const std::string& path) {
  SaveOptions out;
  // Without an options object the defaults above stand, and the path's extension is not looked at.
  if (!options.is_object()) return out;
  out.overwrite = Helper::getBoolValueInDict(options, "overwrite", false);
  // The option counts in any letter case, the extension only in lower case; either one is enough
  // for PNG.
  const bool png = sameIgnoringCase(Helper::getStringValueInDict(options, "format", ""), "png") ||
                   extensionOf(path) == "png";
  out.format = png ? 0 : 1;
  // A percentage held between 20 and 100 and turned into a fraction: 5 gives 0.2, 50 gives 0.5 and
  // 150 gives 1.0.
  out.quality = std::min(1.0, double(std::max<int64_t>(20, Helper::getIntValueInDict(options, "quality", 50))) / 100);
  out.clip = Helper::member(options, "clip");
  return out;
}
}  // namespace

// ---- lookups ---------------------------------------------------------------------------

std::shared_ptr<ZPBitmapObj> ZPNativeObj::bitmapById(const std::string& uuid) {
  // Entries with an empty id are passed over, so asking for an empty id finds nothing. Of two
  // bitmaps with the same id, the older one is found.
  for (const auto& bitmap : bitmaps_)
    if (!bitmap->uuid().empty() && sameIgnoringCase(bitmap->uuid(), uuid)) return bitmap;
  return nullptr;
}

std::string ZPNativeObj::errorMsgWithCode(int64_t code) {
  const char* key = nullptr;
  switch (code) {
    case ZPBitmapObj::kNotDataUrl: key = "Not 'DataUrl' data"; break;
    case ZPBitmapObj::kUnsupportedImageData: key = "Unsupported image data"; break;
    case ZPBitmapObj::kNoImageData: key = "No image data"; break;
    case ZPBitmapObj::kConversionFailed: key = "Image data conversion failed"; break;
    case ZPBitmapObj::kBitmapNotFound: key = "The specified bitmap object was not found"; break;
    default: break;
  }
  return key ? VNLocalizable::devLocalizedStringForKey(key) : ZPPlugin::errorMsgWithCode(code);
}

// ---- actions ---------------------------------------------------------------------------

void ZPNativeObj::Bitmap(const ZPMethod& method) {
  // Nothing is answered, and the bitmap is made even when the path is missing, does not map or may
  // not be read. Ids are not checked for duplicates: a second bitmap with the same id stays out of
  // reach of bitmapById until the first is cleared.
  const auto& id = method.getArgumentAtIndex(0);
  const auto& name = method.getArgumentAtIndex(1);
  const auto& path = method.getArgumentAtIndex(2);
  std::optional<std::string> file;
  if (path.is_string()) file = readablePath(path.get<std::string>());
  auto bitmap = ZPBitmapObj::initWithPath(file);
  if (id.is_string()) bitmap->setUuid(id.get<std::string>());
  if (name.is_string()) bitmap->setCreateId(name.get<std::string>());
  bitmaps_.push_back(bitmap);
}

void ZPNativeObj::load(const ZPMethod& method) {
  const auto& id = method.getArgumentAtIndex(0);
  const auto& path = method.getArgumentAtIndex(1);
  const std::string callbackId = Helper::callbackIdValue(method.getArgumentAtIndex(2));
  if (!id.is_string() || !isNonEmptyText(path)) return toErrorCallback(callbackId, ZPBitmapObj::kBadArguments);
  auto bitmap = bitmapById(id.get<std::string>());
  if (!bitmap) return toErrorCallback(callbackId, ZPBitmapObj::kBitmapNotFound);
  // A file the page may not read is refused as one that does not map, before its existence shows.
  auto file = readablePath(path.get<std::string>());
  if (!file) return toErrorCallback(callbackId, ZPBitmapObj::kBadArguments);
  auto self = selfAs<ZPNativeObj>();
  // The handler holds the plugin, so it is still there to answer when the load ends, even if the
  // page has let go of it by then.
  bitmap->load(*file, [self, callbackId](int64_t code) {
    if (code == 0) self->toSucessCallback(callbackId, int64_t(0));
    else self->toErrorCallback(callbackId, code);
  });
}

void ZPNativeObj::loadBase64Data(const ZPMethod& method) {
  const auto& id = method.getArgumentAtIndex(0);
  const auto& data = method.getArgumentAtIndex(1);
  const std::string callbackId = Helper::callbackIdValue(method.getArgumentAtIndex(2));
  if (!id.is_string() || !isNonEmptyText(data)) return toErrorCallback(callbackId, ZPBitmapObj::kBadArguments);
  auto bitmap = bitmapById(id.get<std::string>());
  if (!bitmap) return toErrorCallback(callbackId, ZPBitmapObj::kBitmapNotFound);
  // Unlike load, this has its result at once, so the answer is sent before the method returns.
  const int64_t code = bitmap->loadBase64Data(data.get<std::string>());
  if (code == 0) toSucessCallback(callbackId, int64_t(0));
  else toErrorCallback(callbackId, code);
}

void ZPNativeObj::save(const ZPMethod& method) {
  const auto& id = method.getArgumentAtIndex(0);
  const auto& path = method.getArgumentAtIndex(1);
  const json options = method.getArgumentAtIndex(2);
  const std::string callbackId = Helper::callbackIdValue(method.getArgumentAtIndex(3));
  if (!id.is_string() || !isNonEmptyText(path)) return toErrorCallback(callbackId, ZPBitmapObj::kBadArguments);
  auto app = appContext();
  auto file = sysPath(path.get<std::string>());
  // Pages write only where they may: the mapped path is the standardised one, so ".." cannot
  // climb out of the sandbox's writable folders.
  if (!file || !app || !JLPathUtil::allowsWritePath(*file, *app))
    return toErrorCallback(callbackId, ZPBitmapObj::kBadArguments);
  auto bitmap = bitmapById(id.get<std::string>());
  if (!bitmap) return toErrorCallback(callbackId, ZPBitmapObj::kBitmapNotFound);
  const SaveOptions parsed = saveOptionsFrom(options, *file);
  auto self = selfAs<ZPNativeObj>();
  // What the background work needs is captured before the hop: the parsed options, a copy of the
  // path, and shares of the plugin and the bitmap. Clearing the bitmap meanwhile only takes it off
  // the list; the save still ends and answers.
  QLRCore::runInBackgroud([self, bitmap, parsed, target = *file, callbackId] {
    bool hasClip = false;
    CGRect clip = CGRectZero;
    if (!parsed.clip.is_null()) {
      auto image = bitmap->imgObj();
      // Starts as true so that hasClip stays false when there is no image, just as when the
      // rectangle cannot be read. The clip is worked out against the image's size, so it cannot be
      // parsed any earlier than this.
      bool error = true;
      if (image) clip = ZPPluginParamHelper::getValueFromJSRect(parsed.clip, image->size(), &error);
      hasClip = !error;
    }
    json result = json::object();
    const int64_t code =
        bitmap->saveToFile(target, parsed.overwrite, parsed.format, parsed.quality, hasClip, clip, result);
    QLRCore::runInMainThread([self, code, result, callbackId] {
      if (code == 0) self->toSucessCallback(callbackId, result.is_object() ? result : json::object());
      else self->toErrorCallback(callbackId, code);
    });
  });
}

void ZPNativeObj::captureWebview(const ZPMethod& method) {
  const auto& id = method.getArgumentAtIndex(0);
  const auto& webviewId = method.getArgumentAtIndex(1);
  const std::string callbackId = Helper::callbackIdValue(method.getArgumentAtIndex(2));
  const json options = method.getArgumentAtIndex(3);
  auto bitmap = id.is_string() ? bitmapById(id.get<std::string>()) : nullptr;
  if (!bitmap) return toErrorCallback(callbackId, ZPBitmapObj::kBitmapNotFound);
  auto app = appContext();
  // A missing app, an id that is not text and an unknown frame all end in the same error.
  auto frame = app && webviewId.is_string() ? app->appWindow().getFrameByID(webviewId.get<std::string>()) : nullptr;
  if (!frame) return toErrorCallback(callbackId, ZPBitmapObj::kNoWebview);
  // The capture is held apart at first, so a failure here leaves the bitmap's earlier picture as
  // it was.
  auto image = ZPNativeObjCapture::captureFrame(*frame, options);
  if (!image) return toErrorCallback(callbackId, ZPBitmapObj::kConversionFailed);
  if (!Helper::getBoolValueInDict(options, "check", false)) {
    bitmap->setImgObj(image);
    // Set together with the image: a type left from an earlier load would belong to the picture
    // just replaced.
    bitmap->setImageType("");
    return toSucessCallback(callbackId, int64_t(0));
  }
  // With "check" set, the pixels are examined off the main thread. The bitmap is changed only
  // after the verdict, so a pure white capture is dropped and the earlier picture stays.
  auto self = selfAs<ZPNativeObj>();
  QLRCore::runInBackgroud([self, bitmap, image, callbackId] {
    const bool white = ZPNativeObjCapture::isPureWhite(*image);
    QLRCore::runInMainThread([self, bitmap, image, callbackId, white] {
      if (white) return self->toErrorCallback(callbackId, ZPBitmapObj::kBitmapNotFound);
      bitmap->setImgObj(image);
      bitmap->setImageType("");
      self->toSucessCallback(callbackId, int64_t(0));
    });
  });
}

ZPSyncResult ZPNativeObj::toBase64Data(const ZPMethod& method) {
  const auto& id = method.getArgumentAtIndex(0);
  if (!id.is_string()) return std::nullopt;
  auto bitmap = bitmapById(id.get<std::string>());
  if (!bitmap) return std::nullopt;
  auto url = bitmap->toBase64Data();
  if (!url) return std::nullopt;
  return resultWithString(*url);
}

void ZPNativeObj::bitmapRecycle(const ZPMethod& method) {
  const auto& id = method.getArgumentAtIndex(0);
  if (!id.is_string()) return;
  // The entry stays in the list, so its id can still be found; clear is what removes it.
  if (auto bitmap = bitmapById(id.get<std::string>())) bitmap->recycle();
}

void ZPNativeObj::clear(const ZPMethod& method) {
  const auto& id = method.getArgumentAtIndex(0);
  if (!id.is_string()) return;
  auto bitmap = bitmapById(id.get<std::string>());
  // bitmapById has just found this pointer in the list, so the search cannot give end(), which
  // erase does not accept. Background work that still holds the bitmap keeps it alive.
  if (bitmap) bitmaps_.erase(std::find(bitmaps_.begin(), bitmaps_.end(), bitmap));
}

ZPSyncResult ZPNativeObj::getItems(const ZPMethod&) {
  json items = json::array();
  // In the order they were made, leaving out those without an id, which bitmapById could not find
  // either.
  for (const auto& bitmap : bitmaps_)
    if (!bitmap->uuid().empty()) items.push_back(bitmap->toJSON());
  return resultWithArray(items);
}

ZPSyncResult ZPNativeObj::getBitmapById(const ZPMethod& method) {
  const auto& name = method.getArgumentAtIndex(0);
  if (!name.is_string()) return std::nullopt;
  // Matches the name given to Bitmap:, not the id. The first match decides: if it has no
  // description, later bitmaps of the same name are not tried.
  for (const auto& bitmap : bitmaps_) {
    if (!bitmap->createId() || !sameIgnoringCase(*bitmap->createId(), name.get<std::string>())) continue;
    const json description = bitmap->toJSON();
    if (description.is_null()) return std::nullopt;
    return resultWithJSON(description);
  }
  return std::nullopt;
}

void registerZPNativeObjBitmapActions(ClassBuilder<ZPNativeObj>& builder) {
  builder.method("Bitmap:", &ZPNativeObj::Bitmap)
      .method("load:", &ZPNativeObj::load)
      .method("loadBase64Data:", &ZPNativeObj::loadBase64Data)
      .method("save:", &ZPNativeObj::save)
      .method("captureWebview:", &ZPNativeObj::captureWebview)
      .method("toBase64Data:", &ZPNativeObj::toBase64Data)
      .method("bitmapRecycle:", &ZPNativeObj::bitmapRecycle)
      .method("clear:", &ZPNativeObj::clear)
      .method("getItems:", &ZPNativeObj::getItems)
      .method("getBitmapById:", &ZPNativeObj::getBitmapById);
}
