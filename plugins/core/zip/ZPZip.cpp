/*
 * Runs the four page actions that zip, unzip and recompress. Each turns its arguments into
 * absolute paths and checks what pages may read before it touches the source; the outcome goes
 * back through the callback id as a success value or a numeric code. Pictures pass through the
 * parsed options, which are completed in steps as the picture is decoded, scaled, turned and
 * clipped. Where a fresh output name is made, an empty file holds it until the result is written,
 * and the failure paths remove that file.
 */
#include "plugins/core/zip/ZPZip.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/media/VNImage.h"
#include "platform/core/media/VNImageCategories.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/media/VNVideoInfoModel.h"
#include "platform/core/media/VNZipArchive.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/zip/ZPZCompressImgOptions.h"

namespace fs = std::filesystem;

namespace {
// Also the key under which the localized text is looked up.
constexpr const char* kClipMessage = "The left or top parameter of the clip area is wrong";
// JPEG's own limit; larger scale sizes cannot be encoded.
constexpr double kLargestSide = 65535;

// Looks at a link itself and not at its goal, so a dangling link at a target still counts as a
// taken name.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Unlike exists, this follows links: a link to a folder is a folder here.
bool isFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Judged by looking afterwards, because create_directories also answers false when the folder was
// already there.
bool ensureDirExist(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return isFolder(folder);
}

// Written in place, as the page asked for that file.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a write error may show only here; the stream is
  // tested after it. A file that could not be opened ends up as false too.
  out.close();
  return static_cast<bool>(out);
}

// "yyyy-MM-dd-HH:mm:ss-SSS" of the page's current time.
std::string videoTimeStamp() {
  const int64_t ms = Clock::millisecondsSince1970();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H:%M:%S", &local);
  char millis[8];
  // Padded to three digits, so 7 ms past the second reads "-007" and names sort in time order
  // within a second.
  std::snprintf(millis, sizeof millis, "-%03d", static_cast<int>(ms % 1000));
  return std::string(text) + millis;
}

// A callback id in any slot, text or number, as ZPMethod reads slot 0.
std::string callbackAt(const ZPMethod& command, size_t index) {
  // callbackId reads slot 0 only, so the wanted argument is wrapped as the sole element of a new
  // call.
  ZPMethod slot{nlohmann::json::array({command.getArgumentAtIndex(index)}), command.htmlID};
  return slot.callbackId();
}

struct VideoPreset {
  float frameRate;
  float factor;
};

// The frame rate and size factor of a "quality" (exact text), else of "fps" and "resolution".
VideoPreset videoPreset(const nlohmann::json& options) {
  const auto& quality = ZPPluginParamHelper::member(options, "quality");
  if (quality.is_string()) {
    const std::string& name = quality.get_ref<const std::string&>();
    // Upper case does not match: "Low" falls through to the numbers below, like any unknown name.
    if (name == "low") return {25, 0.3f};
    if (name == "medium") return {30, 0.5f};
    if (name == "high") return {48, 0.8f};
  }
  float fps = static_cast<float>(ZPPluginParamHelper::getFloatValueInDict(options, "fps", 0));
  float resolution = static_cast<float>(ZPPluginParamHelper::getFloatValueInDict(options, "resolution", 0));
  // Zero stands for "not given", even when the page wrote it. With neither number given the result
  // equals "high": 48 frames and a factor of 0.8.
  return {fps == 0 ? 48.0f : fps, resolution == 0 ? 0.8f : resolution};
}

// The argument at `index` as an absolute path; empty when it is missing or cannot be one.
std::string pathArgument(const ZPMethod& command, size_t index, const QLRCoreApp& app) {
  // Both ways to fail end in an empty text, so callers have one test to make.
  const std::string arg = ZPPluginParamHelper::getStringValue(command.getArgumentAtIndex(index), "");
  return arg.empty() ? "" : JLPathUtil::absolutePath(arg, app).value_or("");
}
}  // namespace

void registerZPZip(ClassTable& table) {
  table.add<ZPZip>("ZPZip", "ZPPlugin")
      .method("compress:", &ZPZip::compress)
      .method("decompress:", &ZPZip::decompress)
      .method("compressImage:", &ZPZip::compressImage)
      .method("compressVideo:", &ZPZip::compressVideo);
}

std::string ZPZip::pageBaseUrl() const {
  auto frame = JSFrameContext();
  return frame ? frame->baseURL() : std::string();
}

// ---- zip ------------------------------------------------------------------------------

void ZPZip::compress(const ZPMethod& command) {
  // Read before anything else, since each refusal below needs an id to answer to.
  const std::string callbackId = callbackAt(command, 2);
  auto app = appContext();
  if (!app) return toErrorCallback(callbackId, kPathMissing);
  const std::string source = pathArgument(command, 0, *app);
  const std::string zipPath = pathArgument(command, 1, *app);
  // Before the existence test, which would tell a page what exists outside its folders.
  if (!source.empty() && !JLPathUtil::allowsReadPath(source, *app)) return toErrorCallback(callbackId, kNotWritable);
  if (source.empty() || !exists(source)) return toErrorCallback(callbackId, kSourceMissing);
  // A folder is zipped with its contents; anything else must be a file we can read.
  if (!isFolder(source) && readableFileError(source)) return toErrorCallback(callbackId, kSourceMissing);
  if (zipPath.empty()) return toErrorCallback(callbackId, kPathMissing);
  // Tested before the target's existence for the same reason as the source: kTargetExists would
  // otherwise tell what lies outside the page's folders.
  if (!JLPathUtil::allowsWritePath(zipPath, *app)) return toErrorCallback(callbackId, kNotWritable);
  if (exists(zipPath)) return toErrorCallback(callbackId, kTargetExists);
  // Folders are made only after the refusals above, so a refused call leaves nothing behind on
  // disk.
  if (!ensureDirExist(fs::path(zipPath).parent_path().string())) return toErrorCallback(callbackId, kWorkFailed);

  // The argument's type picks the overload: a plain path zips a folder's contents, a list zips the
  // files named in it.
  auto error = isFolder(source) ? VNZipArchive::createZipFileAtPath(zipPath, source)
                                : VNZipArchive::createZipFileAtPath(zipPath, std::vector<std::string>{source});
  if (error) {
    // The reason goes to the log; the page gets only the code.
    SystemLog::write("zip: " + error->localizedDescription());
    return toErrorCallback(callbackId, kWorkFailed);
  }
  toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK).toJSONString());
}

void ZPZip::decompress(const ZPMethod& command) {
  const std::string callbackId = callbackAt(command, 2);
  auto app = appContext();
  if (!app) return toErrorCallback(callbackId, kPathMissing);
  const std::string zipPath = pathArgument(command, 0, *app);
  const std::string target = pathArgument(command, 1, *app);
  if (zipPath.empty() || target.empty()) return toErrorCallback(callbackId, kPathMissing);
  // The archive's existence is not tested here. A path that is no readable archive fails in the
  // unzip below and is answered as kUnzipFailed.
  if (!JLPathUtil::allowsReadPath(zipPath, *app) || !JLPathUtil::allowsWritePath(target, *app))
    return toErrorCallback(callbackId, kNotWritable);

  // The task outlives this call and its command, so it takes copies of the texts and only a weak
  // hold on the plugin.
  QLRCore::runInBackgroud([weak = weakAs<ZPZip>(), callbackId, zipPath, target] {
    auto error = VNZipArchive::unzipFileAtPath(zipPath, target);
    if (error) SystemLog::write("unzip: " + error->localizedDescription());
    QLRCore::runInMainThread([weak, callbackId, failed = error.has_value()] {
      auto self = weak.lock();
      // With the plugin gone there is nobody to answer; the unpacked files stay.
      if (!self) return;
      if (failed) self->toErrorCallback(callbackId, kUnzipFailed);
      else self->toSucessCallback(callbackId, int64_t{0});
    });
  });
}

// ---- pictures -------------------------------------------------------------------------

void ZPZip::compressImage(const ZPMethod& command) {
  const nlohmann::json options = command.getArgumentAtIndex(0);
  const std::string callbackId = callbackAt(command, 1);
  const auto& format = ZPPluginParamHelper::member(options, "format");
  // No format, or null, passes and leaves the choice to the source's extension. A value that is
  // not text becomes an empty name and is refused, so 5 is answered with -1 just as "bmp" is.
  if (!format.is_null()) {
    const std::string name = format.is_string() ? lowercaseString(format.get<std::string>()) : std::string();
    if (name != "png" && name != "jpg" && name != "jpeg") return toErrorCallback(callbackId, kPathMissing);
  }
  // Taken now and copied into the task, so a relative source resolves against the page as it was
  // at the call.
  const std::string baseUrl = pageBaseUrl();
  QLRCore::runInBackgroudConcurrent([weak = weakAs<ZPZip>(), options, callbackId, baseUrl] {
    // Once locked, the plugin is kept alive until the task ends.
    auto self = weak.lock();
    auto app = self ? self->appContext() : nullptr;
    if (!app) return;
    auto parsed = ZPZCompressImgOptions::parse(options, *app, baseUrl);
    const int64_t code = self->compressImageNow(callbackId, *parsed);
    // Success was already answered inside compressImageNow; answering here as well would call the
    // page twice.
    if (code == 0) return;
    // Parsing may have made an empty file to hold a fresh name. Only that one is removed; a file
    // the page named is left.
    if (parsed->isReservedOutput) {
      std::error_code ec;
      fs::remove(parsed->outputPath, ec);
    }
    if (code == kClipOutside)
      self->toErrorCallback(callbackId, code, VNLocalizable::devLocalizedStringForKey(kClipMessage));
    else
      self->toErrorCallback(callbackId, code);
  });
}

// The order of steps matters: the scale size needs the upright picture's size, and the clip needs
// the size after scaling and turning. Both are written into the options on the way, which is why
// they are not const.
int64_t ZPZip::compressImageNow(const std::string& callbackId, ZPZCompressImgOptions& options) {
  auto app = appContext();
  if (options.inputPath.empty() || options.outputPath.empty()) return kPathMissing;
  if (!app || !JLPathUtil::allowsReadPath(options.inputPath, *app)) return kNotWritable;
  if (!exists(options.inputPath) || isFolder(options.inputPath)) return kSourceMissing;
  if (!app || !JLPathUtil::allowsWritePath(options.outputPath, *app)) return kNotWritable;
  if (!ensureDirExist(fs::path(options.outputPath).parent_path().string())) return kWriteFailed;
  // A reserved output exists by design, so without the first test every fresh name would be
  // refused as taken.
  if (!options.isReservedOutput && exists(options.outputPath) && !options.isOverwrite) return kTargetExists;

  auto data = readFileBytes(options.inputPath);
  if (!data) return kSourceMissing;
  // Judged by the bytes, so a GIF named .png is refused too.
  if (vn_imageFormat(*data) == VNImageFormatGIF) return kWorkFailed;
  auto image = VNImage::imageWithData(*data);
  if (!image) return kSourceMissing;
  // A picture too large to work on is decoded again within the working limit. The page's sizes are
  // then measured on that copy: "50%" means half of the copy's length.
  if (shouldCompress(*image)) {
    image = imageFromeData(*data, VNImageMaxWorkingWidth);
    if (!image) return kSourceMissing;
  }
  // Turned upright before measuring, so that width and height mean what a viewer sees.
  VNImage upright = adjustOrientationUp(*image);
  options.parseScaleSize(CGSizeMake(static_cast<double>(upright.width()), static_cast<double>(upright.height())));
  // Written as a negated range so that NaN, which fails every comparison, is refused as well. Half
  // a pixel is the least that rounds up to one. The upper limit holds for PNG output too.
  if (!(options.outputSize.width >= 0.5 && options.outputSize.height >= 0.5 &&
        options.outputSize.width <= kLargestSide && options.outputSize.height <= kLargestSide))
    return kPictureFailed;
  auto drawn = rotationWithAngle(upright, static_cast<double>(options.transform), options.outputSize);
  if (!drawn) return kPictureFailed;

  // Measured again because clip positions refer to the turned picture, not to the source.
  const CGSize drawnSize = CGSizeMake(static_cast<double>(drawn->width()), static_cast<double>(drawn->height()));
  options.parseClipSize(drawnSize);
  if (!options.isClipValid) return kClipOutside;
  const CGRect whole = CGRectMake(0, 0, drawnSize.width, drawnSize.height);
  // Without a clip the rectangle equals the whole picture and the extra copy is skipped.
  if (!(options.clipRect == whole)) {
    drawn = imageByCroppingToRect(*drawn, options.clipRect);
    if (!drawn) return kPictureFailed;
  }

  auto bytes = options.outputFormat == 1 ? VNImagePNGRepresentation(*drawn)
                                         : VNImageJPEGRepresentation(*drawn, options.outputQuality);
  if (!bytes) return kPictureFailed;
  if (!writeFile(options.outputPath, *bytes)) return kWriteFailed;
  // Width and height are those after the clip, and the size is that of the encoded bytes.
  toSucessCallback(callbackId, nlohmann::json{{"path", "file://" + options.outputPath},
                                              {"w", drawn->width()},
                                              {"h", drawn->height()},
                                              {"size", static_cast<int64_t>(bytes->size())}});
  return 0;
}

// ---- videos ---------------------------------------------------------------------------

void ZPZip::compressVideo(const ZPMethod& command) {
  const nlohmann::json options = command.getArgumentAtIndex(0);
  const std::string callbackId = callbackAt(command, 1);
  auto app = appContext();
  const auto& src = ZPPluginParamHelper::member(options, "src");
  std::string source;
  // Without an app the source stays empty, and the call ends at the source test below before the
  // app is used again.
  if (app && src.is_string() && !src.get<std::string>().empty()) {
    const std::string text = src.get<std::string>();
    source = text[0] == '/' ? text : JLPathUtil::h5Path2SysPath(text, pageBaseUrl(), *app).value_or("");
  }
  if (!source.empty() && !JLPathUtil::allowsReadPath(source, *app)) return toErrorCallback(callbackId, kNotWritable);
  // A folder, a fifo, a device or a file we may not read is no source either.
  if (source.empty() || !exists(source) || readableFileError(source)) return toErrorCallback(callbackId, kSourceMissing);

  std::string output;
  const std::string filename = ZPPluginParamHelper::getStringValueInDict(options, "filename", "");
  if (!filename.empty()) {
    if (!JLPathUtil::allowsWritePath(JLPathUtil::absolutePath(filename, *app).value_or(""), *app))
      return toErrorCallback(callbackId, kNotWritable);
    output = JLPathUtil::absolutePath(filename, "compress_video_", "mp4", false, *app);
  } else {
    const std::string folder = NSHomeDirectory() + "/tmp";
    ensureDirExist(folder);
    output = folder + "/compressVideo_" + videoTimeStamp() + ".mp4";
  }
  // The clock may stand still between calls: hold the name so parallel runs never share it.
  output = ZPZCompressImgOptions::reserveFileName(output);
  // From here on an empty file exists under this name, and each failure has to remove it.
  if (output.empty()) return toErrorCallback(callbackId, kNotWritable);

  const VideoPreset preset = videoPreset(options);
  int64_t bitRate = ZPPluginParamHelper::getIntValueInDict(options, "bitrate", 0);
  if (bitRate == 0) bitRate = 1500000;

  QLRCore::runInBackgroudConcurrent([weak = weakAs<ZPZip>(), callbackId, source, output, preset, bitRate] {
    // Unreadable information gives sides of 0. Otherwise both sides are cut to whole numbers and
    // multiplied by the factor: 640x360 at "low" gives 0.3 * 640 = 192 by 0.3 * 360 = 108.
    auto info = VNVideoInfoModel::videoInfoWithPath(source);
    // Single precision, as the sizes are computed on the phone.
    const float width = preset.factor * static_cast<float>(static_cast<int64_t>(info ? info->naturalWidth : 0));
    const float height = preset.factor * static_cast<float>(static_cast<int64_t>(info ? info->naturalHeight : 0));
    VNVideoInfoModel::compressVideoWithVideoUrl(
        "file://" + source, output, bitRate, preset.frameRate, width, height,
        [weak, callbackId, output](const nlohmann::json& done) {
          auto self = weak.lock();
          // A path in the result is what marks success. The held file is removed before the plugin
          // is tested, so it goes even when nobody is left to answer.
          if (!done.contains("tempFilePath")) {
            SystemLog::write("video: " + done.value("error", std::string("no file")));
            std::error_code ec;
            fs::remove(output, ec);
            if (self) self->toErrorCallback(callbackId, kWorkFailed);
            return;
          }
          if (!self) return;
          // The page always gets a text and a number: a path of another type becomes "", and a
          // size that is absent or no number becomes 0.
          const auto& path = done["tempFilePath"];
          const auto& size = done.contains("size") ? done["size"] : nlohmann::json(0);
          self->toSucessCallback(callbackId, nlohmann::json{{"tempFilePath", path.is_string() ? path : nlohmann::json("")},
                                                            {"size", size.is_number() ? size : nlohmann::json(0)}});
        });
  });
}
