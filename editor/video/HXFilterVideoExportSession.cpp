#include "editor/video/HXFilterVideoExportSession.h"

#include <cmath>

#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXMutableFilter.h"
#include "editor/video/HXAssetExportSession.h"
#include "editor/video/HXLoopedAudioTrack.h"
#include "editor/video/HXYUVFrameFilter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImageScaling.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIImage.h"
#include "platform/media/AVAssetWriter.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVMutableVideoComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/MediaFileURL.h"
#include "platform/media/YUVFrameFilter.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// Preset 7: bounded by 3840 x 2160.
constexpr uint64_t kExportPreset = 7;

bool same(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Degrees the picture turns, from the track's transform (a, b, c, d); anything else is up.
int orientationOf(const CGAffineTransform& t) {
  if (same(t.a, 0) && same(t.b, 1) && same(t.c, -1) && same(t.d, 0)) return 90;
  if (same(t.a, 0) && same(t.b, -1) && same(t.c, 1) && same(t.d, 0)) return 270;
  if (same(t.a, -1) && same(t.b, 0) && same(t.c, 0) && same(t.d, -1)) return 180;
  return 0;
}

NSError sessionError(int64_t code, const std::string& description) {
  return NSError::make(HXFilterVideoExportSessionErrorDomain, code, description);
}
}  // namespace

double HXFilterVideoExportSessionSnappedSide(double side) {
  const double whole = std::trunc(side);
  const double fraction = side - whole;
  if (fraction > 0.59) return std::round(side);
  if (fraction > 0.1 && fraction < 0.59) return whole + 0.5;
  return whole;
}

std::shared_ptr<HXFilterVideoExportSession> HXFilterVideoExportSession::initWithAsset(std::shared_ptr<AVAsset> asset) {
  return std::make_shared<HXFilterVideoExportSession>(std::move(asset));
}

std::shared_ptr<HXFilterVideoExportSession> HXFilterVideoExportSession::initWithURL(const std::string& url) {
  auto asset = AVURLAsset::URLAssetWithURL(url);
  asset->loadSynchronously();  // a file that cannot be read has a duration without timescale
  return initWithAsset(asset);
}

HXFilterVideoExportSession::HXFilterVideoExportSession(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {
  if (asset_) timeRange_ = {kCMTimeZero, asset_->duration()};
}

HXFilterVideoExportSession::~HXFilterVideoExportSession() {
  if (exportSession_) exportSession_->cancelExport();
}

void HXFilterVideoExportSession::cancelExport() {
  if (exportSession_) exportSession_->cancelExport();
}

std::optional<Done> HXFilterVideoExportSession::assetExportSessionDidProgress(HXAssetExportSession& session) {
  if (progressHandler_) progressHandler_(session.progress());
  return done;
}

void HXFilterVideoExportSession::buildComposition() {
  composition_ = AVMutableComposition::composition();
  const auto videos = asset_->tracksWithMediaType(AVMediaTypeVideo);
  const auto sounds = asset_->tracksWithMediaType(AVMediaTypeAudio);
  const CMTime length = timeRange_.duration;
  // Single precision, truncated: the value the platform computes.
  const CMTime scaled{static_cast<int64_t>(static_cast<float>(length.value) / rate_), length.timescale,
                      kCMTimeFlags_Valid};
  const CMTimeRange fromZero{kCMTimeZero, length};
  auto lay = [&](const AVAssetTrack& source, const std::string& type) {
    auto track = composition_->addMutableTrackWithMediaType(type, kCMPersistentTrackID_Invalid);
    track->setPreferredTransform(source.preferredTransform);
    track->insertTimeRange(timeRange_, source, kCMTimeZero);
    track->scaleTimeRange(fromZero, scaled);
  };
  if (!videos.empty()) lay(videos.front(), AVMediaTypeVideo);
  if (!sounds.empty() && isOrignalSound_) lay(sounds.front(), AVMediaTypeAudio);

  std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> entries;
  for (const auto& url : audioUrls_) {
    auto track = HXInsertLoopedAudio(*composition_, url, length);
    if (!track) continue;
    track->scaleTimeRange(fromZero, scaled);
    auto entry = AVMutableAudioMixInputParameters::audioMixInputParameters(track->trackID());
    entry->setAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
    entry->setVolumeRamp(1.0f, 0.3f, {kCMTimeZero, scaled});
    entries.push_back(entry);
  }
  if (!entries.empty()) {
    audioMix_ = AVMutableAudioMix::audioMix();
    audioMix_->inputParameters = std::move(entries);
  }

  orientation_ = videos.empty() ? 0 : orientationOf(videos.front().preferredTransform);
  renderSize_ = videos.empty() ? CGSize{} : videos.front().naturalSize();
  if (orientation_ == 90 || orientation_ == 270) renderSize_ = {renderSize_.height, renderSize_.width};
}

// The frame filter and the steps of it that run on decoded frames, made once per export.
struct HXFilterVideoExportSession::FrameFilter {
  std::shared_ptr<HXFilter> filter;
  std::shared_ptr<YUVFrameFilter> frames;
};

std::shared_ptr<CGImage> HXFilterVideoExportSession::drawnOverlay() const {
  if (!overlayView_) return nullptr;
  const CGRect frame = overlayView_->frame();
  const CGSize snapped{HXFilterVideoExportSessionSnappedSide(frame.size.width),
                       HXFilterVideoExportSessionSnappedSide(frame.size.height)};
  return UIViewRenderer::renderView(*overlayView_, CGRect{{0, 0}, snapped}, UIScreen::mainScreen().scale());
}

std::shared_ptr<HXFilter> HXFilterVideoExportSession::watermarkFilterWithDrawing(const CGImage& drawing, CGSize renderSize) {
  const int width = static_cast<int>(std::lround(renderSize.width)), height = static_cast<int>(std::lround(renderSize.height));
  auto stretched = CGImageCreateScaled(drawing, width, height);
  if (!stretched) return nullptr;
  return HXFilter::filterWithCIImage(CIImage::imageWithCGImage(stretched));
}

std::shared_ptr<HXFilter> HXFilterVideoExportSession::watermarkFilterWithRenderSize(CGSize renderSize) const {
  auto drawing = drawnOverlay();
  return drawing ? watermarkFilterWithDrawing(*drawing, renderSize) : nullptr;
}

HXFilterVideoExportSession::FrameFilter HXFilterVideoExportSession::frameFilter(std::shared_ptr<HXFilter> colour,
                                                                                const std::shared_ptr<CGImage>& drawing,
                                                                                CGSize renderSize) {
  auto watermark = drawing ? watermarkFilterWithDrawing(*drawing, renderSize) : nullptr;
  if (watermark && watermark->isEmpty()) watermark = nullptr;
  std::shared_ptr<HXFilter> filter;
  if (colour && watermark) {
    // The colour filter works first; the drawing is composited over its result.
    auto both = HXMutableFilter::emptyFilter();
    both->addSubFilter(colour);
    both->addSubFilter(watermark);
    filter = both;
  } else if (colour) {
    filter = colour;
  } else if (watermark) {
    filter = watermark;
  } else {
    // A turned source, or a drawing that could not be stretched: frames pass as they are.
    filter = HXFilter::emptyFilter();
  }
  // Steps the frames can take as decoded, in the pixels the writer encodes; other filters
  // go through Core Image.
  return {filter, HXYUVFrameFilterForFilter(*filter, renderSize)};
}

void HXFilterVideoExportSession::buildVideoComposition(std::shared_future<FrameFilter> prepared) {
  if (!context_) context_ = CIContext::contextWithOptions();
  const CGRect canvas{{0, 0}, renderSize_};
  // The last decoded picture and what the frame steps made of it: a slot showing that picture
  // again (30 fps from a slower source) hands on the same frame. The steps do not depend on
  // the time, and holding the source keeps its pool from writing another picture into it.
  struct LastFiltered {
    std::shared_ptr<const CVPixelBuffer> source, filtered;
  };
  auto last = std::make_shared<LastFiltered>();
  videoComposition_ = AVMutableVideoComposition::videoCompositionWithAsset(
      *composition_, [prepared, context = context_, canvas,
                      last](const std::shared_ptr<AVAsynchronousCIImageFilteringRequest>& request) {
        // The first frame waits for the filter, which is made while the reading starts.
        const FrameFilter& made = prepared.get();
        const auto& frames = made.frames;
        if (const auto& decoded = request->sourcePixelBuffer(); frames && decoded) {
          if (frames->empty()) return request->finishWithPixelBuffer(decoded);
          if (decoded == last->source) return request->finishWithPixelBuffer(last->filtered);
          if (auto filtered = frames->apply(*decoded)) {
            last->source = decoded, last->filtered = filtered;
            return request->finishWithPixelBuffer(std::move(filtered));
          }
        }
        const auto sourceImage = request->sourceImage();
        auto source = CIImage::imageWithCGImage(sourceImage);
        auto filtered = source ? made.filter->imageByProcessingImage(source, CMTimeGetSeconds(request->compositionTime())) : nullptr;
        // A filter that changed nothing hands the picture on without rendering it again.
        if (filtered == source) return request->finishWithImage(sourceImage);
        auto frame = filtered ? context->createCGImage(*filtered, canvas) : nullptr;
        if (frame) request->finishWithImage(std::move(frame));
        else request->finishWithImage(sourceImage);
      });
  videoComposition_->setFrameDuration(CMTimeMake(1, 30));
  videoComposition_->setRenderSize(renderSize_);
}

void HXFilterVideoExportSession::exportAsynchronouslyWithCompletionHandler(Completion completion, Progress progress) {
  if (exportSession_) exportSession_->cancelExport();
  progressHandler_ = nullptr;
  exportSession_.reset(), composition_.reset(), audioMix_.reset(), videoComposition_.reset();
  progressHandler_ = std::move(progress);

  const std::string path = pathOfFileURL(outputURL_);
  auto& files = NSFileManager::defaultManager();
  if (!path.empty() && files.fileExistsAtPath(path)) {
    if (auto error = files.removeItemAtPath(path))
      SystemLog::write("removeTrimPath error: " + error->localizedDescription() + " \n");
  }
  if (!asset_ || asset_->duration().timescale == 0) {
    if (completion) completion(sessionError(HXFilterVideoExportSessionErrorInitFail, "exportSession init fail"));
    return;
  }

  buildComposition();
  // The drawing is read from the views here; stretching it to the render size and making
  // the frame filter run on a global queue while the reader and writer start.
  auto drawing = drawnOverlay();
  auto colour = filter_ && !filter_->isEmpty() ? filter_ : nullptr;
  const int width = static_cast<int>(std::lround(renderSize_.width)), height = static_cast<int>(std::lround(renderSize_.height));
  const bool watermark = drawing && width >= 1 && height >= 1;
  // A turned source still needs a composition to come out upright at the render size.
  if (colour || watermark || orientation_ != 0) {
    auto made = std::make_shared<std::promise<FrameFilter>>();
    buildVideoComposition(made->get_future().share());
    DispatchQueue::global()->async([made, colour, drawing = watermark ? drawing : nullptr, size = renderSize_] {
      made->set_value(frameFilter(colour, drawing, size));
    });
  }
  exportSession_ = HXAssetExportSession::exportSessionWithAsset(composition_, kExportPreset);
  exportSession_->setVideoComposition(videoComposition_);
  exportSession_->setOutputURL(outputURL_);
  exportSession_->setOutputFileType(AVFileTypeMPEG4);
  exportSession_->setAudioMix(audioMix_);
  exportSession_->setDelegate(shared_from_this());

  std::weak_ptr<HXAssetExportSession> running = exportSession_;
  exportSession_->exportAsynchronouslyWithCompletionHandler([running, path, completion] {
    // Read at once: the session resets itself when this handler returns.
    auto session = running.lock();
    const auto status = session ? session->status() : HXAssetExportSessionStatus::Failed;
    const auto error = session ? session->error() : std::nullopt;
    DispatchQueue::main()->async([status, error, path, completion] {
      std::optional<NSError> answer = error;
      switch (status) {
        case HXAssetExportSessionStatus::Completed:
          SystemLog::write("Export completed");
          if (NSFileManager::defaultManager().fileExistsAtPath(path)) answer.reset();
          else if (!answer) answer = sessionError(HXFilterVideoExportSessionErrorNoFile, "The export left no file at the output URL");
          break;
        case HXAssetExportSessionStatus::Cancelled:
          SystemLog::write("Export canceled");
          if (!answer) answer = sessionError(HXFilterVideoExportSessionErrorCancelled, "The export was cancelled");
          break;
        case HXAssetExportSessionStatus::Failed:
          SystemLog::write("Export failed: " + (error ? error->localizedDescription() : std::string("(null)")));
          break;
        default:
          break;
      }
      if (completion) completion(answer);
    });
  });
}
