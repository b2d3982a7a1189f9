/*
 * Produces one picture per step of a fixed time grid from a list of video tracks. prepare checks
 * the composition and makes one cursor per track. Each produce call then works out the slot's time
 * and moves every cursor to it. Without a handler, render draws the layers; with one,
 * renderWithHandler passes on the first track's upright picture and takes the answer. The slot
 * counter, the cursors and the last turned picture carry over between calls, so prepare must run
 * first and time only moves forward.
 */
#include "platform/media/AVAssetReaderVideoCompositionOutput.h"

#include <cmath>
#include <mutex>

#include "platform/graphics/CGImage.h"
#include "platform/media/AVError.h"
#include "platform/media/PixelConversion.h"
#include "platform/media/PixelDrawing.h"
#include "platform/media/TrackFrameCursor.h"

// Shared with the image maker in each request, so it outlives this output if a handler keeps the
// request. The mutex admits one thread at a time; conversion_ has no lock because only the reading
// thread uses it.
struct AVAssetReaderVideoCompositionOutput::ImageConversion {
  std::mutex mutex;
  PixelConversion conversion;
};

std::shared_ptr<AVAssetReaderVideoCompositionOutput>
AVAssetReaderVideoCompositionOutput::assetReaderVideoCompositionOutputWithVideoTracks(
    std::vector<AVAssetTrack> tracks, std::optional<AVPixelBufferAttributes> settings) {
  return std::make_shared<AVAssetReaderVideoCompositionOutput>(std::move(tracks), std::move(settings));
}

AVAssetReaderVideoCompositionOutput::AVAssetReaderVideoCompositionOutput(std::vector<AVAssetTrack> tracks,
                                                                         std::optional<AVPixelBufferAttributes> settings)
    : tracks_(std::move(tracks)),
      settings_(std::move(settings)),
      conversion_(std::make_unique<PixelConversion>()),
      imageConversion_(std::make_shared<ImageConversion>()) {}

AVAssetReaderVideoCompositionOutput::~AVAssetReaderVideoCompositionOutput() = default;

void AVAssetReaderVideoCompositionOutput::setVideoComposition(
    const std::shared_ptr<const AVMutableVideoComposition>& composition) {
  composition_ = composition ? std::make_shared<const AVMutableVideoComposition>(*composition) : nullptr;
}

std::optional<NSError> AVAssetReaderVideoCompositionOutput::prepare(const CMTimeRange& window) {
  const CGSize size = composition_ ? composition_->renderSize() : CGSize{};
  // The size test is written as a negation so that NaN is refused too, and the area is multiplied
  // as doubles so that it cannot overflow an integer. A frame duration of zero or less would keep
  // the slot times from ever reaching the window's end.
  if (!composition_ || !CMTIME_IS_NUMERIC(composition_->frameDuration()) ||
      composition_->frameDuration() <= kCMTimeZero || !(size.width >= 1 && size.height >= 1) ||
      size.width * size.height > static_cast<double>(CGImage::kMaxPixels))
    return NSError::make(AVFoundationErrorDomain, AVErrorUnknown,
                         "the video composition needs a frame duration and a render size");
  window_ = window;
  for (const auto& track : tracks_) {
    // A handler is given its source in the 4:2:0 the writer encodes, as decoded, or turned
    // plane by plane when the turn moves whole 2x2 blocks; other pictures are drawn in BGRA.
    CGSize upright;
    // Without a handler each source is BGRA, because render draws onto a BGRA canvas. Only the
    // turn decides here; the upright size is not used.
    const bool asDecoded =
        composition_->handler() && drawsBiPlanarThrough(AVAssetTrackUprightTransform(track, &upright));
    sources_.push_back(std::make_unique<TrackFrameCursor>(
        track, window, asDecoded ? kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange : kCVPixelFormatType_32BGRA,
        CVPixelBufferSize{}, !alwaysCopiesSampleData()));
  }
  return std::nullopt;
}

std::shared_ptr<CMSampleBuffer> AVAssetReaderVideoCompositionOutput::produce(std::optional<NSError>& error) {
  // The time is multiplied out from the slot number instead of summed up, so rounding does not
  // build up. With a start of 2 s and a duration of 1/30 s, slot 45 is at 3.5 s.
  const CMTime time = CMTimeAdd(window_.start, CMTimeMultiply(composition_->frameDuration(), static_cast<int32_t>(slot_)));
  // The end is exclusive: a window of 1 s at 1/30 s has slots 0 to 29, and slot 30 returns null
  // with no error, which ends the output.
  if (time >= CMTimeRangeGetEnd(window_)) return nullptr;
  ++slot_;
  // Sources that no layer shows at this time are advanced as well, so all of them stand at the
  // same slot.
  for (auto& source : sources_)
    if ((error = source->advanceTo(time))) return nullptr;
  auto picture = composition_->handler() ? renderWithHandler(time, error) : render(time, error);
  if (error || !picture) return nullptr;
  // BGRA is used when there are no settings or their pixel format is zero.
  const uint32_t format = settings_ && settings_->pixelFormatType ? settings_->pixelFormatType : kCVPixelFormatType_32BGRA;
  auto sample = std::make_shared<CMSampleBuffer>();
  sample->imageBuffer = conversion_->convert(picture, format);
  sample->presentationTimeStamp = time;
  sample->duration = composition_->frameDuration();
  if (!sample->imageBuffer) return nullptr;
  return sample;
}

// Builds the frame for a composition without a handler, by painting source pictures over a black
// canvas of the render size rounded to whole pixels.
std::shared_ptr<const CVPixelBuffer> AVAssetReaderVideoCompositionOutput::render(const CMTime& time,
                                                                                  std::optional<NSError>& error) {
  const CGSize size = composition_->renderSize();
  auto canvas = conversion_->blackBuffer(static_cast<int>(std::lround(size.width)),
                                         static_cast<int>(std::lround(size.height)), kCVPixelFormatType_32BGRA);
  if (!canvas) {
    error = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot make a frame of the render size");
    return nullptr;
  }
  // Alpha is the fourth byte of a BGRA pixel, so this sets bytes 3, 7, 11 and so on.
  for (size_t i = 3; i < canvas->data.size(); i += 4) canvas->data[i] = 255;  // opaque black
  // Gives null for a track that is not among this output's sources; its layer is then left out.
  auto sourceOf = [&](int64_t trackID) -> const TrackFrameCursor* {
    for (const auto& source : sources_)
      if (source->track().trackID == trackID) return source.get();
    return nullptr;
  };
  const auto instruction = composition_->instructionAtTime(time);
  // With no instruction for this time the first source is drawn unscaled and without its track's
  // preferred transform. If it has no picture yet, the frame stays black.
  if (!instruction) {
    if (!sources_.empty() && sources_.front()->current())
      drawPixelBuffer(*sources_.front()->current()->buffer, CGAffineTransformIdentity, *canvas);
    return canvas;
  }
  // The first layer is in front: draw from the back.
  for (auto it = instruction->layerInstructions.rbegin(); it != instruction->layerInstructions.rend(); ++it) {
    // With layers A, B the loop draws B and then A over it. A null layer, or one whose source has
    // no picture at this time, is skipped and what lies behind it shows.
    const TrackFrameCursor* source = *it ? sourceOf((*it)->trackID()) : nullptr;
    if (source && source->current()) drawPixelBuffer(*source->current()->buffer, (*it)->transformAtTime(time), *canvas);
  }
  return canvas;
}

std::shared_ptr<const CVPixelBuffer> AVAssetReaderVideoCompositionOutput::uprightPicture() {
  if (sources_.empty() || !sources_.front()->current()) return nullptr;
  const TrackFrameCursor& source = *sources_.front();
  CGSize uprightSize;
  const CGAffineTransform turn = AVAssetTrackUprightTransform(source.track(), &uprightSize);
  const std::shared_ptr<CVPixelBuffer>& picture = source.current()->buffer;
  // A track that gives no usable upright size falls back to the decoded picture's own size.
  if (uprightSize.width < 1 || uprightSize.height < 1) uprightSize = {double(picture->width), double(picture->height)};
  const int width = static_cast<int>(std::lround(uprightSize.width)),
            height = static_cast<int>(std::lround(uprightSize.height));
  // Already upright: handed on as decoded. A slot showing the last picture again: turned once.
  if (CGAffineTransformIsIdentity(turn) && width == picture->width && height == picture->height) return picture;
  // Comparing pointers is enough because turnedFrom_ keeps the old picture alive, so a new one
  // cannot have its address. A 10 fps source on a 30 fps grid shows each picture in three slots
  // and is turned once.
  if (picture == turnedFrom_) return turned_;
  // A 4:2:0 turn (whole pixels) onto exactly the upright size writes every pixel: no black
  // underneath.
  const CGRect covered = CGRectApplyAffineTransform({{0, 0}, {double(picture->width), double(picture->height)}}, turn);
  // A quarter turn of 1920x1080 covers exactly 1080x1920 and passes. If the upright size were
  // 1080x1918 the rectangles would differ, and the picture would be drawn over black instead.
  const bool whole = picture->isBiPlanar() && covered == CGRect{{0, 0}, {double(width), double(height)}};
  const uint32_t format = picture->pixelFormatType;  // the one prepare chose for this turn
  auto turned =
      whole ? conversion_->reusedBuffer(width, height, format) : conversion_->blackBuffer(width, height, format);
  if (!turned) return nullptr;
  drawPixelBuffer(*picture, turn, *turned);
  turnedFrom_ = picture, turned_ = turned;
  return turned;
}

// Only the first source reaches the handler; other tracks are advanced but not shown to it. A
// missing source picture is an error here, while render would leave black.
std::shared_ptr<const CVPixelBuffer> AVAssetReaderVideoCompositionOutput::renderWithHandler(const CMTime& time,
                                                                                             std::optional<NSError>& error) {
  const CGSize size = composition_->renderSize();
  const std::shared_ptr<const CVPixelBuffer> upright = uprightPicture();
  if (!upright) {
    error = NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, "no source picture for the composition");
    return nullptr;
  }
  // The image is made only for a handler that asks for one, on its own scaler: a handler may
  // ask from another thread.
  auto imageConversion = imageConversion_;
  auto request = std::make_shared<AVAsynchronousCIImageFilteringRequest>(
      upright,
      [imageConversion](const CVPixelBuffer& frame) -> std::shared_ptr<const CGImage> {
        if (!frame.isBiPlanar()) return CVPixelBufferCreateImage(frame);
        // Held until the return, so making the image from the converted buffer is covered as well
        // as the conversion.
        std::lock_guard lock(imageConversion->mutex);
        // The deleter does nothing because the frame is only borrowed by reference. This pointer
        // does not keep it alive and must not be stored.
        auto bgra = imageConversion->conversion.convert(std::shared_ptr<const CVPixelBuffer>(&frame, [](auto*) {}),
                                                        kCVPixelFormatType_32BGRA);
        return bgra ? CVPixelBufferCreateImage(*bgra) : nullptr;
      },
      time, size);
  composition_->handler()(request);
  auto answer = request->wait();
  if (!answer.ok()) {
    error = answer.error();
    return nullptr;
  }
  const int width = static_cast<int>(std::lround(size.width)), height = static_cast<int>(std::lround(size.height));
  std::shared_ptr<const CVPixelBuffer> drawn;
  if (answer.value().frame) {
    // A frame of the render size goes on in its own pixel format, so a 4:2:0 answer is not taken
    // through BGRA. One of another size is converted first, to match the canvas below.
    if (answer.value().frame->width == width && answer.value().frame->height == height) return answer.value().frame;
    drawn = conversion_->convert(answer.value().frame, kCVPixelFormatType_32BGRA);
  } else {
    // An answer with neither frame nor image shows the source picture.
    const auto image = answer.value().image ? answer.value().image : request->sourceImage();
    drawn = image ? CVPixelBufferCreateWithImage(*image) : nullptr;
  }
  // Drawing copies pixels as they are: a picture of the render size is the frame itself.
  if (drawn && drawn->width == width && drawn->height == height) return drawn;
  auto canvas = conversion_->blackBuffer(width, height, kCVPixelFormatType_32BGRA);
  // A canvas that could not be made and an answer that could not become a pixel buffer end in the
  // same error.
  if (!canvas || !drawn) {
    error = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot make a frame of the render size");
    return nullptr;
  }
  // The answer is drawn unscaled: one of 640x480 in a 1280x720 render leaves the rest opaque
  // black.
  for (size_t i = 3; i < canvas->data.size(); i += 4) canvas->data[i] = 255;
  drawPixelBuffer(*drawn, CGAffineTransformIdentity, *canvas);
  return canvas;
}
