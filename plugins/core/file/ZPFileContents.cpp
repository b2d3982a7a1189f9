// ZPFile, second half: contents, metadata, digests, media and image information, and the
// document picker.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/bundle/JLFSUtil.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSFileHandle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/media/AVURLAsset.h"
#include "platform/ui/UIDocumentPickerViewController.h"
#include "plugins/core/file/FileDigest.h"
#include "plugins/core/file/H5CoreImageLoader.h"
#include "plugins/core/file/ImageInfo.h"
#include "plugins/core/file/ZPDocument.h"
#include "plugins/core/file/ZPFile.h"
#include "plugins/core/file/ZPFileArguments.h"

namespace {
using P = ZPPluginParamHelper;
using ZPFileArguments::slot;
using ZPFileArguments::textAt;

double millisecondsOf(double secondsSince1970) { return secondsSince1970 * 1000.0; }

// Unlike the entries' names, a trailing slash is kept: "a/" has no last component.
std::string textAfterLastSlash(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileURLString(const std::string& path) {
  return path.empty() ? std::string() : "file://" + NSStringEncoding::stringByAddingPercentEncoding(path, "/");
}

// A picked document's name: decoded first, so "%2F" cannot add folders, then only the last
// component; "", "." and ".." (and NUL bytes) give none, and the generated name is used.
std::string pickedName(const std::string& url) {
  std::string decoded = NSStringEncoding::stringByRemovingPercentEncoding(url).value_or(url);
  std::string name = textAfterLastSlash(decoded);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return {};
  return name;
}

// Uniform type identifiers that the picker is opened with. chooseFile copies the array from begin
// to end, so a new entry needs no change elsewhere.
const char* kDocumentTypes[] = {"public.content",         "public.text",
                                "public.source-code",     "public.image",
                                "public.xml",             "public.data",
                                "public.audiovisual-content", "com.adobe.pdf",
                                "com.apple.keynote.key",  "com.microsoft.word.doc",
                                "com.microsoft.excel.xls", "com.microsoft.powerpoint.ppt"};
}  // namespace

// ---- reading ---------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> ZPFile::readRange(const std::string& path, const nlohmann::json& start,
                                                      const nlohmann::json& end) const {
  // The handle is opened before the range is looked at, so a file that cannot be opened gives
  // nullopt even with a bad range. Callers rely on the difference: readAsText answers an empty
  // result as success but nullopt as an error.
  auto handle = NSFileHandle::fileHandleForReadingAtPath(path);
  if (!handle) return std::nullopt;
  // Both ends must be numbers for a range to apply. With only a start given, the whole file is
  // read from its beginning, not from that start.
  if (!P::isNumber(start) || !P::isNumber(end)) return handle->readDataToEndOfFile();
  const int64_t from = P::getIntValue(start, 0), to = P::getIntValue(end, -1);
  // The end is inclusive; a range ending before its start, or starting before 0, is empty.
  if (from < 0 || to < from) return std::vector<uint8_t>();
  if (!handle->seekToFileOffset(static_cast<uint64_t>(from))) return std::vector<uint8_t>();
  // Both ends count, so 0 to 9 asks for 10 bytes and 5 to 5 for one. The cast comes before the
  // addition, so an end at the largest int64_t does not overflow.
  return handle->readDataOfLength(static_cast<uint64_t>(to - from) + 1);
}

void ZPFile::readAsText(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  // The range sits in slots 2 and 3 here, but in slots 1 and 2 for the base64 readers, so the two
  // argument layouts cannot be swapped.
  auto path = textAt(values, 0);
  if (!path) return answerError(cb, 1);
  if (!allowReadContents(*path)) return answerError(cb, 4);
  auto data = readRange(*path, slot(values, 2), slot(values, 3));
  if (!data) return answerError(cb, 1);
  // An empty file or an empty range is a valid text, so it is answered as success before any
  // decoding. The base64 readers treat the same case as error 1.
  if (data->empty()) return toCallback(cb, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, "").toJSONString());
  auto text = NSStringEncoding::stringWithUTF8Data(*data);
  // Bytes that do not decode give code 5. A range can cause this in a good file: "é" takes two
  // bytes in UTF-8, and a range of 0 to 0 cuts it in half.
  if (!text) return answerError(cb, 5);
  toCallback(cb, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, *text).toJSONString());
}

void ZPFile::readAsDataURL(const ZPMethod& command) { readAsBase64Form(command, true); }
void ZPFile::readAsBase64(const ZPMethod& command) { readAsBase64Form(command, false); }

// Both base64 actions share this path and differ only in the prefix of the answer, so checks and
// error codes stay equal for the two.
void ZPFile::readAsBase64Form(const ZPMethod& command, bool asDataURL) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  auto path = textAt(values, 0);
  if (!path) return answerError(cb, 8);
  // The type is needed even when the answer is plain base64, and it is checked before permission.
  // A path with no known type therefore gets code 5, whether or not it may be read.
  auto mime = JLPathUtil::getMimeTypeFromPath(*path);
  if (!mime) return answerError(cb, 5);
  if (!allowReadContents(*path)) return answerError(cb, 4);
  auto data = readRange(*path, slot(values, 1), slot(values, 2));
  if (!data || data->empty()) return answerError(cb, 1);
  const std::string base64 = NSStringEncoding::base64EncodedString(*data);
  // For a text/plain file holding "Hi" the data URL is "data:text/plain;base64,SGk=", and the
  // plain form is "SGk=".
  const std::string answer = asDataURL ? "data:" + *mime + ";base64," + base64 : base64;
  toCallback(cb, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, answer).toJSONString());
}

// ---- writing and cutting ---------------------------------------------------------------

void ZPFile::write(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  auto text = textAt(values, 1);
  // A missing text is refused, but an empty string passes and writes nothing after the cut. This
  // check comes before the path is looked at, so code 11 wins over code 6.
  if (!text) return answerError(cb, 11);
  // Without a position the write starts at 0, which replaces the whole content, because
  // writeToFile cuts the file there first.
  const int64_t pos = P::getIntValue(slot(values, 2), 0);
  const std::string path = textAt(values, 0).value_or("");
  if (!allowWrite(path)) return answerError(cb, 6);
  writeToFile(path, NSStringEncoding::dataUsingUTF8Lossy(*text), pos, cb);
}

void ZPFile::writeAsBinary(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  auto text = textAt(values, 1);
  // Missing text and text that is not base64 both end as nullopt, so one check answers code 11 for
  // the two before the file is touched.
  auto data = text ? NSStringEncoding::dataFromBase64String(*text) : std::nullopt;
  if (!data) return answerError(cb, 11);
  const int64_t pos = P::getIntValue(slot(values, 2), 0);
  const std::string path = textAt(values, 0).value_or("");
  if (!allowWrite(path)) return answerError(cb, 6);
  writeToFile(path, *data, pos, cb);
}

// Shared end of write and writeAsBinary, which must have checked allowWrite before calling, since
// no permission is checked here. It sends the answer itself, so callers must not answer again.
void ZPFile::writeToFile(const std::string& path, const std::vector<uint8_t>& withData, int64_t pos,
                         const std::string& callback) {
  if (path.empty()) return answerError(callback, 1);
  auto handle = NSFileHandle::fileHandleForWritingAtPath(path);
  if (!handle) return answerError(callback, 9);
  // A negative position has to stop here: cast to uint64_t below, -1 would become a huge offset.
  if (pos < 0) return answerError(callback, 9);
  // Cut at the position (a gap past the end fills with zeros), then write.
  if (!handle->truncateFileAtOffset(static_cast<uint64_t>(pos)) || !handle->writeData(withData) ||
      !handle->synchronizeFile())
    return answerError(callback, 10);
  handle->closeFile();
  // The answer is the number of bytes written, not the new file length. Writing 3 bytes at
  // position 4 of a 10-byte file leaves 7 bytes and answers 3.
  toSucessCallback(callback, static_cast<int64_t>(withData.size()));
}

// Keeps a window of the file: truncateSize bytes from atPosition move to the front and the rest
// goes. In a 10-byte file, position 4 and size 3 leave the old bytes 4 to 6 as the whole content.
// The caller must have checked write permission.
int64_t ZPFile::truncateFile(const std::string& path, int64_t atPosition, int64_t truncateSize, int64_t& errorCode) {
  errorCode = 0;
  // The comma form sets the code first and then returns 0, so each failure fits on one line. The
  // caller must test errorCode, since 0 is also a valid length.
  if (!NSFileManager::defaultManager().fileExistsAtPath(path)) return errorCode = 1, 0;
  if (atPosition < 0 || truncateSize < 0) return errorCode = 9, 0;
  auto handle = NSFileHandle::fileHandleForUpdatingAtPath(path);
  if (!handle) return errorCode = 10, 0;
  // Only the bytes that exist after the position are read: the size is never allocated.
  if (!handle->seekToFileOffset(static_cast<uint64_t>(atPosition))) return errorCode = 10, 0;
  auto kept = handle->readDataOfLength(static_cast<uint64_t>(truncateSize));
  // The bytes to keep must be in memory before the file is emptied. The second cut sets the exact
  // size when fewer bytes were there: position 8 and size 5 in a 10-byte file keep 2 bytes and add
  // 3 zeros.
  if (!kept || !handle->truncateFileAtOffset(0) || !handle->writeData(*kept) ||
      !handle->truncateFileAtOffset(static_cast<uint64_t>(truncateSize)) || !handle->synchronizeFile())
    return errorCode = 10, 0;
  // Truncating leaves the file pointer at the new end, so the offset is also the length.
  const auto length = static_cast<int64_t>(handle->offsetInFile());
  handle->closeFile();
  return length;
}

void ZPFile::truncate(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  const std::string path = textAt(values, 0).value_or("");
  if (!allowWrite(path)) return answerError(cb, 6);
  int64_t code = 0;
  // The page sends the size in slot 1 and the position in slot 2, the reverse of truncateFile's
  // parameters. Either one defaults to 0.
  const int64_t length = truncateFile(path, P::getIntValue(slot(values, 2), 0), P::getIntValue(slot(values, 1), 0), code);
  if (code) return answerError(cb, code);
  toSucessCallback(cb, length);
}

// ---- metadata --------------------------------------------------------------------------

void ZPFile::getMetadata(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  const std::string path = textAt(values, 0).value_or("");
  const auto& recursiveValue = slot(values, 1);
  // Only a value that counts as a number can turn recursion on; text such as "true" leaves it off.
  const bool recursive = P::isNumber(recursiveValue) && P::getBoolValue(recursiveValue, false);
  if (!allowReadContents(path)) return answerError(cb, 4);
  auto weak = weakAs<ZPFile>();
  // Walking a large folder can take long, so it runs off the main thread. The plugin is held
  // weakly: if it is gone by the time the walk ends, nothing is answered.
  DispatchQueue::global()->async([weak, cb, path, recursive] {
    int64_t dirs = 0, files = 0;
    const uint64_t size = JLFSUtil::folderSizeAtPath(path, recursive, &dirs, &files);
    DispatchQueue::main()->async([weak, cb, path, size, dirs, files] {
      auto self = weak.lock();
      if (!self) return;
      // Attributes are read after the walk, so a path removed in the meantime is reported as an
      // error and not as a folder of size 0.
      auto attributes = NSFileManager::defaultManager().attributesOfItemAtPath(path);
      if (!attributes.ok()) {
        const int64_t code = attributes.error().code;
        // Two system codes mean that the file is not there, and both become code 1. Any other
        // failure becomes code 3.
        return self->answerError(cb, code == NSFileNoSuchFileError || code == NSFileReadNoSuchFileError ? 1 : 3);
      }
      self->toSucessCallback(cb, nlohmann::json{{"lastModifiedDate", millisecondsOf(attributes.value().modificationDate)},
                                                {"size", static_cast<int64_t>(size)},
                                                {"directoryCount", dirs},
                                                {"fileCount", files}});
    });
  });
}

void ZPFile::getFileMetadata(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  auto path = textAt(command.getArgumentAtIndex(1), 0);
  if (!path) return;
  if (!allowReadContents(*path)) return answerError(cb, 4);
  auto attributes = NSFileManager::defaultManager().attributesOfItemAtPath(*path);
  // A folder is answered like a missing file, since this action describes files only; getMetadata
  // is the one that counts folders.
  if (!attributes.ok() || attributes.value().isDirectory) return answerError(cb, 1);
  toSucessCallback(cb, nlohmann::json{{"size", static_cast<int64_t>(attributes.value().size)},
                                      {"fullPath", *path},
                                      {"type", JLPathUtil::getMimeTypeFromPath(*path).value_or("")},
                                      {"name", textAfterLastSlash(*path)},
                                      {"lastModifiedDate", millisecondsOf(attributes.value().modificationDate)}});
}

// ---- digests ---------------------------------------------------------------------------

void ZPFile::getFileInfo(const ZPMethod& command) {
  const std::string cb = command.callbackId();
  const auto& options = command.getArgumentAtIndex(1);
  const std::string given = P::getStringValueInDict(options, "filePath", "");
  std::string algorithm = P::getStringValueInDict(options, "digestAlgorithm", "");
  // Lower case makes "SHA1" and "sha1" equal. The lambda takes an unsigned char because tolower is
  // undefined for negative values, which a plain char can hold for non-ASCII bytes.
  std::transform(algorithm.begin(), algorithm.end(), algorithm.begin(), [](unsigned char c) { return std::tolower(c); });
  // Anything other than "sha1", including a missing option, selects MD5.
  const bool sha1 = algorithm == "sha1";
  auto app = appContext();
  // The path is empty when the app is gone or the page's path cannot be mapped. The permission
  // check is then skipped, and the attribute lookup below fails and supplies the error answer.
  const std::string path = app ? JLPathUtil::h5Path2SysPath(given, frameBaseURL(), *app).value_or("") : "";
  if (!path.empty() && !allowReadContents(path)) return answerError(cb, 4);
  auto attributes = NSFileManager::defaultManager().attributesOfItemAtPath(path);
  if (!attributes.ok()) return toErrorCallback(cb, attributes.error());
  const auto size = static_cast<int64_t>(attributes.value().size);
  auto weak = weakAs<ZPFile>();
  // Hashing reads the file's content, so it runs in the background. The size was taken before
  // that, and describes the file as it was when the call came in.
  QLRCore::runInBackgroudConcurrent([weak, cb, path, sha1, size] {
    auto digest = sha1 ? FileDigest::fileSha1HashWithPath(path) : FileDigest::fileMD5HashWithPath(path);
    QLRCore::runInMainThread([weak, cb, digest, size] {
      auto self = weak.lock();
      if (!self) return;
      if (!digest) return self->answerError(cb, 10);  // never a success without a digest
      self->toSucessCallback(cb, nlohmann::json{{"digest", *digest}, {"size", size}});
    });
  });
}

// ---- media information -----------------------------------------------------------------

void ZPFile::getAudioInfo(const ZPMethod& command) {
  const std::string cb = command.callbackId();
  const std::string given = P::getStringValueInDict(command.getArgumentAtIndex(1), "filePath", "");
  auto app = appContext();
  const std::string path = app ? JLPathUtil::h5Path2SysPath(given, frameBaseURL(), *app).value_or("") : "";
  if (!path.empty() && !allowReadContents(path)) return answerError(cb, 4);
  auto weak = weakAs<ZPFile>();
  getMeidaFileInfoWithPath(path, [weak, cb](const nlohmann::json& info, const std::optional<NSError>& error) {
    // The completion may run on another thread, so the values are copied into a task for the main
    // thread, where the plugin is locked and answers.
    QLRCore::runInMainThread([weak, cb, info, error] {
      auto self = weak.lock();
      if (!self) return;
      if (error) return self->answerSDKError(cb, *error);
      self->toSucessCallback(cb, info.is_object() ? info : nlohmann::json::object());
    });
  });
}

// The media reader adds the picture fields whenever it finds a video track, so both actions can
// share one implementation and one answer format.
void ZPFile::getVideoInfo(const ZPMethod& command) { getAudioInfo(command); }

void ZPFile::getMeidaFileInfoWithPath(
    const std::string& path, std::function<void(const nlohmann::json&, const std::optional<NSError>&)> complete) {
  auto asset = AVURLAsset::URLAssetWithURL(fileURLString(path));
  // The callback captures the asset itself, which keeps it alive until the asynchronous loading
  // has ended.
  asset->loadValuesAsynchronouslyForKeys({"availableMetadataFormats", "duration", "tracks"}, [asset, path, complete] {
    NSError error;
    // Duration is the one value that must load; without it the whole call fails with the asset's
    // error. Metadata that did not load is merely left out.
    if (asset->statusOfValueForKey("duration", &error) != AVKeyValueStatus::Loaded) return complete(nullptr, error);
    nlohmann::json info = nlohmann::json::object();
    // Rounded up to whole seconds, so a clip of 3.2 seconds reports 4 and a very short one does
    // not report 0.
    info["duration"] = std::ceil(CMTimeGetSeconds(asset->duration()));
    if (asset->statusOfValueForKey("availableMetadataFormats") == AVKeyValueStatus::Loaded) {
      for (const auto& format : asset->availableMetadataFormats()) {
        nlohmann::json items = nlohmann::json::object();
        // Items without a common key have no name to be stored under and are skipped. If a key
        // occurs twice in one format, the later value replaces the earlier one.
        for (const auto& item : asset->metadataForFormat(format))
          if (!item.commonKey.empty()) items[item.commonKey] = item.stringValue;
        if (!items.empty()) info[format] = items;
      }
    }
    auto attributes = NSFileManager::defaultManager().attributesOfItemAtPath(path);
    info["size"] = attributes.ok() ? static_cast<int64_t>(attributes.value().size) : 0;
    auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
    if (!video.empty()) {
      const AVAssetTrack& track = video.front();
      const AVAffineTransform& t = track.preferredTransform;
      std::string orientation = "up";
      // The transform is compared with the exact quarter and half turns. Any other matrix, such as
      // a mirrored one, keeps "up".
      if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0) orientation = "right";
      else if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0) orientation = "left";
      else if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1) orientation = "down";
      const bool swapped = orientation == "right" || orientation == "left";
      info[g_qlr_string_orientation] = orientation;
      // Natural sizes describe the stored picture, so a quarter turn swaps them: a 1920 by 1080
      // track marked "right" reports width 1080 and height 1920.
      info[g_qlr_string_width] = swapped ? track.naturalHeight : track.naturalWidth;
      info[g_qlr_string_height] = swapped ? track.naturalWidth : track.naturalHeight;
      info[g_qlr_string_type] = JLPathUtil::getMimeTypeFromPath(path).value_or(g_qlr_string_unknown);
      // Rounded to whole bits first, then divided as integers, which drops the rest: 1234567.8
      // becomes 1234568 and then 1234.
      info[g_qlr_string_bps] = static_cast<int64_t>(track.estimatedDataRate + 0.5) / 1000;
      info["fps"] = track.nominalFrameRate;
      // Unlike width and height, this text keeps the stored order, so the turned track above still
      // gives "1920*1080".
      info["resolution"] = std::to_string(static_cast<int>(track.naturalWidth)) + "*" +
                           std::to_string(static_cast<int>(track.naturalHeight));
    }
    complete(info, std::nullopt);
  });
}

// ---- image information -----------------------------------------------------------------

void ZPFile::getImageInfo(const ZPMethod& command) {
  const std::string cb = command.callbackId();
  const std::string source = P::getStringValue(command.getArgumentAtIndex(1), "");
  auto app = appContext();
  if (!app) return toErrorCallback(cb, -1, VNLocalizable::devLocalizedStringForKey("Failed to read picture information"));
  // This tests whether the source starts with "http". Everything else is treated as a local path
  // and answered within this call; only the branch below waits for a download.
  if (source.rfind("http", 0) != 0) {
    const std::string path = JLPathUtil::h5Path2SysPath(source, frameBaseURL(), *app).value_or("");
    if (!path.empty() && !allowReadContents(path)) return answerError(cb, 4);
    auto data = path.empty() ? std::nullopt : readFileBytes(path);
    // Failures are passed on as well: an unmapped or unreadable file arrives as nullopt and gets
    // the common error answer. The format is found from the bytes, not from the file extension.
    return callGetImageInfoCallback(cb, data, path, data ? ImageInfo::imageFormatOf(*data) : -1);
  }
  std::optional<std::string> savePath;
  const auto& saveValue = command.getArgumentAtIndex(2);
  // The save path is optional, and an empty string counts as none. A path that was given but
  // cannot be used fails the call before anything is downloaded.
  if (saveValue.is_string() && !saveValue.get<std::string>().empty()) {
    savePath = JLPathUtil::h5Path2SysPath(saveValue.get<std::string>(), frameBaseURL(), *app);
    // A page-given save path must be writable, as every page write is.
    if (!savePath || !JLPathUtil::allowsWritePath(*savePath, *app))
      return toErrorCallback(cb, -1, VNLocalizable::devLocalizedStringForKey("Failed to download image"));
  }
  // The callback id travels in the user info and comes back in imageLoaded or imageloadError, so
  // several downloads can run at once without a member to hold their ids.
  H5CoreImageLoader::shared().loadImage(source, savePath, weakAs<ZPFile>(), nlohmann::json{{"cbId", cb}});
}

void ZPFile::imageLoaded(const std::vector<uint8_t>& data, const std::string& imagePath, int64_t type,
                         const nlohmann::json& userInfo) {
  callGetImageInfoCallback(P::getStringValueInDict(userInfo, "cbId", ""), data, imagePath, type);
}

void ZPFile::imageloadError(const std::string&, const nlohmann::json& userInfo) {
  toErrorCallback(P::getStringValueInDict(userInfo, "cbId", ""), -1,
                  VNLocalizable::devLocalizedStringForKey("Failed to download image"));
}

void ZPFile::callGetImageInfoCallback(const std::string& callbackId, const std::optional<std::vector<uint8_t>>& image,
                                      const std::string& imagePath, int64_t imageType) {
  // Missing bytes and bytes that are no readable image both leave info empty, so one error answer
  // covers local files and downloads.
  auto info = image ? ImageInfo::imageWithData(*image) : std::nullopt;
  if (!info)
    return toErrorCallback(callbackId, -1, VNLocalizable::devLocalizedStringForKey("Failed to read picture information"));
  toSucessCallback(callbackId,
                   nlohmann::json{{"path", fileURLString(imagePath)},
                                  {"width", info->width},
                                  {"height", info->height},
                                  {"orientation", ImageInfo::imageOrientationToString(info->exifOrientation)},
                                  {"type", ImageInfo::imageFormatStr(imageType)}},
                   false);
}

// ---- document picker -------------------------------------------------------------------

void ZPFile::chooseFile(const ZPMethod& command) {
  // The picker's delegate methods carry no callback id, so it is kept in a member until they run.
  chooseFileCBID_ = command.callbackId();
  if (!ZPDocument::iCloudEnable()) return answerError(chooseFileCBID_, 2);
  bool multiple = false;
  const auto& options = command.getArgumentAtIndex(1);
  if (options.is_object()) {
    if (options.contains("multiple")) multiple = P::getBoolValue(options["multiple"], false);
    if (options.contains(g_qlr_string_filename))
      chooseFileSaveFileName_ = P::getStringValue(options[g_qlr_string_filename], "");
  }
  auto picker = std::make_shared<UIDocumentPickerViewController>(
      std::vector<std::string>(std::begin(kDocumentTypes), std::end(kDocumentTypes)), UIDocumentPickerMode::Open);
  picker->setAllowsMultipleSelection(multiple);
  // The delegate is weak, so an open picker does not keep the plugin alive.
  picker->setDelegate(std::weak_ptr<UIDocumentPickerDelegate>(selfAs<ZPFile>()));
  auto core = QLRCore::Instance();
  picker->presentFrom(core ? core->persentViewController() : nullptr);
}

std::optional<Done> ZPFile::documentPickerWasCancelled(UIDocumentPickerViewController&) {
  if (!chooseFileCBID_.empty()) answerError(chooseFileCBID_, 3);
  return done;
}

// Both selection callbacks lead to the same download step; a single document is just a list of
// one, and is still answered as an array.
std::optional<Done> ZPFile::documentPicker(UIDocumentPickerViewController&, const std::string& didPickDocumentAtURL) {
  _downloadDocumentFileWithURLs(std::vector<std::string>{didPickDocumentAtURL});
  return done;
}

std::optional<Done> ZPFile::documentPicker(UIDocumentPickerViewController&,
                                           const std::vector<std::string>& didPickDocumentsAtURLs) {
  _downloadDocumentFileWithURLs(didPickDocumentsAtURLs);
  return done;
}

// Shared by the tasks of one selection and changed only on the main queue, so it needs no lock.
struct ZPFile::PickCollector {
  std::vector<std::optional<std::string>> targets;  // by pick index
  size_t arrived = 0;
  bool failed = false;
};

void ZPFile::_downloadDocumentFileWithURLs(const std::optional<std::vector<std::string>>& urls) {
  auto weak = weakAs<ZPFile>();
  if (!urls || urls->empty()) {
    DispatchQueue::main()->async([weak] {
      // The callback id belongs to the main thread, so even this early failure is sent from there.
      if (auto self = weak.lock(); self && !self->chooseFileCBID_.empty()) self->answerError(self->chooseFileCBID_, 10);
    });
    return;
  }
  auto app = appContext();
  auto collector = std::make_shared<PickCollector>();
  // All slots exist before the first result arrives, so collectPicked can store by index and keep
  // the order in which documents were picked.
  collector->targets.resize(urls->size());
  // Members are copied here, before the work leaves this thread, because the background task must
  // not read them.
  const std::string saveName = chooseFileSaveFileName_, folder = JLPathUtil::runtimeDownloadPath() + "/";
  DispatchQueue::global()->async([weak, app, collector, urls = *urls, saveName, folder] {
    for (size_t i = 0; i < urls.size(); ++i) {
      std::optional<std::string> written;
      // The lambda captures by reference and `written` is read right after the call, so this
      // relies on the callback having run before downloadWithDocumentURL returns.
      ZPDocument::downloadWithDocumentURL(urls[i], [&](std::optional<std::vector<uint8_t>> data) {
        // Each early exit leaves `written` empty: no data, no app, a target that may not be
        // written, or a failed write. The collector sees all of them as a failed document.
        if (!data || !app) return;
        const std::string name = pickedName(urls[i]), prefix = "dowload", suffix = "unknow";
        std::string target = JLPathUtil::absolutePath(saveName, folder, name, prefix, suffix, *app);
        if (!JLPathUtil::allowsWritePath(target, *app)) return;
        if (writeFileAtomically(target, data->data(), data->size())) written = target;
      });
      // Results are collected on the main queue, each in its pick slot.
      DispatchQueue::main()->async([weak, collector, i, written] {
        if (auto self = weak.lock()) self->collectPicked(collector, i, written);
      });
    }
  });
}

void ZPFile::collectPicked(const std::shared_ptr<PickCollector>& collector, size_t index,
                           std::optional<std::string> target) {
  // Failures count as arrived too. With three picks of which the second fails, the arrivals are
  // stored, answered with code 10, and stored without an answer, because `failed` blocks the
  // success.
  collector->arrived++;
  if (!target) {
    collector->failed = true;
    if (!chooseFileCBID_.empty()) answerError(chooseFileCBID_, 10);
    return;
  }
  collector->targets[index] = std::move(target);
  if (collector->failed || collector->arrived < collector->targets.size()) return;
  nlohmann::json files = nlohmann::json::array();
  // Dereferencing holds here: no pick has failed and every one has arrived, so each slot has been
  // filled.
  for (const auto& t : collector->targets) files.push_back(*t);
  if (!chooseFileCBID_.empty()) toSucessCallback(chooseFileCBID_, nlohmann::json{{"files", files}});
}
