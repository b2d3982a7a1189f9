/*
 * Opens a media file with FFmpeg and turns what the container says into one stored result. A URL
 * becomes a path, read() builds the description or an error from it, and loadSynchronously keeps
 * either one under the mutex. The getters lock the same mutex and hand out copies; before a load,
 * or after a failed one, they answer with zero or empty values.
 */
#include "platform/media/AVURLAsset.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaSourceProbe.h"

namespace {

std::string decodedPathOfURL(const std::string& url) {
  if (url.rfind("file://", 0) != 0) return url;
  std::string rest = url.substr(7);
  return NSStringEncoding::stringByRemovingPercentEncoding(rest).value_or(rest);
}

// Puts FFmpeg's own text for the failure after the message, as the platform code alone does not
// tell the causes apart.
NSError mediaError(int64_t code, const std::string& what, int averror) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(averror, text, sizeof text);
  return NSError::make(AVFoundationErrorDomain, code, what + ": " + text);
}

// The container keys that have a common meaning on the platform.
std::string commonKeyOf(const std::string& key) {
  static const std::pair<const char*, const char*> keys[] = {
      {"title", "title"},         {"artist", "artist"},           {"album", "albumName"},
      {"composer", "creator"},    {"copyright", "copyright"},     {"date", "creationDate"},
      {"creation_time", "creationDate"}, {"comment", "description"}, {"description", "description"},
      {"genre", "type"},          {"encoder", "software"},        {"publisher", "publisher"},
      {"language", "language"},   {"location", "location"},       {"album_artist", "author"},
  };
  // The match is exact and case-sensitive. Two container keys can share a common one: a file with
  // both "date" and "creation_time" gives two creationDate items.
  for (const auto& [from, to] : keys)
    if (key == from) return to;
  return {};
}

std::string metadataFormatOf(const AVFormatContext& ctx) {
  const std::string name = ctx.iformat ? ctx.iformat->name : "";
  // FFmpeg names a demuxer by a comma-separated list, so the name is searched rather than
  // compared. The last return keeps the first entry: "matroska,webm" gives "org.ffmpeg.matroska".
  if (name.find("mov") != std::string::npos || name.find("mp4") != std::string::npos) {
    auto* brand = av_dict_get(ctx.metadata, "major_brand", nullptr, 0);
    if (brand && std::strncmp(brand->value, "qt", 2) == 0) return AVMetadataFormatQuickTimeUserData;
    return AVMetadataFormatiTunesMetadata;
  }
  if (name == "mp3" || name == "aac") return AVMetadataFormatID3Metadata;
  if (name == "ogg" || name == "flac") return AVMetadataFormatVorbisComment;
  return "org.ffmpeg." + name.substr(0, name.find(','));
}

AVAffineTransform transformOf(const AVStream& stream) {
  AVAffineTransform t;
  size_t size = 0;
  const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  // A missing or short matrix leaves the default transform, which is what an unrotated video gets.
  if (!data || size < 9 * sizeof(int32_t)) return t;
  int32_t m[9];
  std::memcpy(m, data, sizeof m);
  // 16.16 fixed point, laid out as the platform's transform: [a b u; c d v; tx ty w].
  auto fixed = [](int32_t v) { return v / 65536.0; };
  // The third number of each row is skipped, since an affine transform has no place for it. A
  // quarter turn stored as 0, 65536, -65536, 0 in these four places gives a = 0, b = 1, c = -1, d
  // = 0.
  t.a = fixed(m[0]), t.b = fixed(m[1]), t.c = fixed(m[3]), t.d = fixed(m[4]);
  t.tx = fixed(m[6]), t.ty = fixed(m[7]);
  return t;
}


}  // namespace

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url) {
  return std::make_shared<AVURLAsset>(decodedPathOfURL(url));
}

Result<AVURLAsset::Loaded> AVURLAsset::read(const std::string& path) {
  if (path.empty()) return NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "no media file");
  AVFormatContext* ctx = nullptr;
  int rc = ffmpeg::openFormatInput(&ctx, path.c_str());
  if (rc < 0) return mediaError(rc == AVERROR_INVALIDDATA ? AVErrorFileFormatNotRecognized : AVErrorUnknown,
                                "cannot open " + path, rc);
  // From here on each return, early or not, closes the input through this owner. The closing call
  // wants the address of a pointer, hence the lambda around it.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(ctx, [](AVFormatContext* c) {
    avformat_close_input(&c);
  });
  rc = avformat_find_stream_info(ctx, nullptr);
  if (rc < 0) return mediaError(AVErrorFileFormatNotRecognized, "no media in " + path, rc);
  const auto probe = MediaSourceProbe::of(*ctx, path);

  Loaded loaded;
  // The container counts in units of 1/AV_TIME_BASE s, a microsecond: 1200000 is 1.2 s.
  if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) loaded.duration = CMTimeMake(ctx->duration, AV_TIME_BASE);
  // Fixed before the loop because the loop itself raises loaded.duration. Tested there afresh, it
  // would stop at the first stream with a length instead of finding the longest.
  const bool hasDuration = loaded.duration > kCMTimeZero;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream& st = *ctx->streams[i];
    CMTime trackDuration = st.duration != AV_NOPTS_VALUE ? ffmpeg::timeOf(st.duration, st.time_base) : loaded.duration;
    if (!hasDuration) loaded.duration = CMTimeMaximum(loaded.duration, trackDuration);
    AVAssetTrack track;
    // Taken from the stream index and not from the place in loaded.tracks, as the two drift apart
    // once cover art is skipped.
    track.trackID = ffmpeg::trackIDOfStream(*ctx, i);
    const AVCodecParameters& par = *st.codecpar;
    if (par.codec_type == AVMEDIA_TYPE_VIDEO) {
      if (st.disposition & AV_DISPOSITION_ATTACHED_PIC) continue;  // cover art is no track
      track.mediaType = AVMediaTypeVideo;
      track.naturalWidth = par.width;
      track.naturalHeight = par.height;
      track.preferredTransform = transformOf(st);
      // The average rate comes first, the r_frame_rate only when the average has a zero part. When
      // both do, the track keeps its default rate and no division by zero happens.
      AVRational rate = st.avg_frame_rate.num && st.avg_frame_rate.den ? st.avg_frame_rate : st.r_frame_rate;
      if (rate.num && rate.den) track.nominalFrameRate = static_cast<float>(av_q2d(rate));
    } else if (par.codec_type == AVMEDIA_TYPE_AUDIO) {
      track.mediaType = AVMediaTypeAudio;
    } else {
      const char* type = av_get_media_type_string(par.codec_type);
      track.mediaType = type ? type : "unknown";
    }
    track.estimatedDataRate = static_cast<double>(par.bit_rate);
    track.codecName = avcodec_get_name(par.codec_id);
    if (trackDuration.value < 0) trackDuration = kCMTimeZero;
    track.timeRange = {CMTimeMake(0, trackDuration.timescale), trackDuration};
    // A file's track is a single segment over its whole range. The probe made once above goes into
    // each track's segment.
    track.segments.push_back({false, path, track.trackID, track.timeRange, track.timeRange, probe});
    loaded.tracks.push_back(track);
  }
  const AVDictionaryEntry* entry = nullptr;
  // Handing the previous entry back makes the search go on after it; null ends the walk. Entries
  // with no common key are kept too.
  while ((entry = av_dict_get(ctx->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
    loaded.metadata.push_back({entry->key, commonKeyOf(entry->key), entry->value});
  if (!loaded.metadata.empty()) loaded.metadataFormat = metadataFormatOf(*ctx);
  return loaded;
}

std::optional<NSError> AVURLAsset::loadSynchronously() {
  // The lock is held during the whole read, so a second caller waits and then shares the first
  // one's result. A failure is stored like a success: later calls return the same error without
  // opening the file again.
  std::lock_guard lock(mutex_);
  if (!loaded_) loaded_ = read(path_);
  if (loaded_->ok()) return std::nullopt;
  return loaded_->error();
}

void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>&, std::function<void()> completion) {
  // The queued block holds this strong reference, so the asset outlives the load even when its
  // users let go of it.
  auto self = std::static_pointer_cast<AVURLAsset>(weak_from_this().lock());
  if (!self) {  // not shared: nothing would keep it alive on the queue
    loadSynchronously();
    // The load has already run on the calling thread here, but the completion still arrives on a
    // global queue, as in the other case.
    if (completion) DispatchQueue::global()->async(std::move(completion));
    return;
  }
  DispatchQueue::global()->async([self, completion = std::move(completion)] {
    self->loadSynchronously();
    // The mutex is free again by now, so the completion may call the getters without a deadlock.
    if (completion) completion();
  });
}

// Does not report Loading: a call made during a load waits for the mutex and then sees the
// outcome. The error is written only for Failed.
AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string& key, NSError* error) const {
  if (key != "duration" && key != "availableMetadataFormats" && key != "tracks" && key != "playable")
    return AVKeyValueStatus::Unknown;
  std::lock_guard lock(mutex_);
  if (!loaded_) return AVKeyValueStatus::Unknown;
  if (loaded_->ok()) return AVKeyValueStatus::Loaded;
  if (error) *error = loaded_->error();
  return AVKeyValueStatus::Failed;
}

CMTime AVURLAsset::duration() const {
  std::lock_guard lock(mutex_);
  return loaded_ && loaded_->ok() ? loaded_->value().duration : kCMTimeZero;
}

bool AVURLAsset::isPlayable() const {
  // tracks() takes the mutex itself, and it is not recursive, so it must not be held here. An
  // asset that is not loaded has no tracks and counts as not playable.
  for (const auto& track : tracks())
    if (track.mediaType == AVMediaTypeVideo || track.mediaType == AVMediaTypeAudio) return true;
  return false;
}

std::vector<std::string> AVURLAsset::availableMetadataFormats() const {
  std::lock_guard lock(mutex_);
  if (!loaded_ || !loaded_->ok() || loaded_->value().metadataFormat.empty()) return {};
  return {loaded_->value().metadataFormat};
}

std::vector<AVMetadataItem> AVURLAsset::metadataForFormat(const std::string& format) const {
  std::lock_guard lock(mutex_);
  if (!loaded_ || !loaded_->ok() || format.empty() || loaded_->value().metadataFormat != format) return {};
  return loaded_->value().metadata;
}

std::vector<AVAssetTrack> AVURLAsset::tracks() const {
  std::lock_guard lock(mutex_);
  return loaded_ && loaded_->ok() ? loaded_->value().tracks : std::vector<AVAssetTrack>{};
}
