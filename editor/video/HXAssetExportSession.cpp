/*
 * Re-encodes an asset into a file by pulling samples from a reader and appending them to a writer,
 * with one pump for audio and one for video, each on its own serial queue. Starting an export
 * builds both ends, and each pump holds an entry in a dispatch group. Once the group is empty, the
 * main queue finishes the file, settles the outcome, calls the handler and resets the session. A
 * cancel raises a flag the pumps look at, then waits for both queues before it stops the reader
 * and the writer. A mutex guards the error, outcome and progress that other threads ask for.
 */
#include "editor/video/HXAssetExportSession.h"

#include <cmath>
#include <cstdio>

#include "editor/video/AVAssetHXAssetDegress.h"
#include "editor/video/HXAssetExportSessionDelegate.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVAssetReaderAudioMixOutput.h"
#include "platform/media/AVAssetReaderTrackOutput.h"
#include "platform/media/AVAssetReaderVideoCompositionOutput.h"
#include "platform/media/AVAssetWriter.h"
#include "platform/media/AVAssetWriterInput.h"
#include "platform/media/AVAssetWriterInputPixelBufferAdaptor.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AVMutableVideoComposition.h"
#include "platform/media/CVPixelBufferPool.h"
#include "platform/media/MediaFileURL.h"
#include "platform/media/MediaMemory.h"

namespace {
// The session whose queue the calling thread is running a block of, if any.
thread_local const HXAssetExportSession* sessionOfThisQueue = nullptr;

// Marks the current thread for as long as a pump turn lasts, so that cancelExport can tell when a
// delegate calls it from inside that turn. The earlier mark is put back at the end, which keeps
// nested turns of different sessions apart.
struct OnSessionQueue {
  explicit OnSessionQueue(const HXAssetExportSession* session) : outer(sessionOfThisQueue) { sessionOfThisQueue = session; }
  ~OnSessionQueue() { sessionOfThisQueue = outer; }
  const HXAssetExportSession* outer;
};

struct PresetBounds {
  double longSide, shortSide;
};

// The preset is the row's index, so 5 gives 1920 by 1080. A value of 8 or more gets row 4, 1280 by
// 720.
PresetBounds boundsOf(uint64_t preset) {
  static const PresetBounds table[] = {{360, 240},   {480, 360},   {640, 480},   {960, 540},
                                       {1280, 720},  {1920, 1080}, {2560, 1440}, {3840, 2160}};
  return preset < 8 ? table[preset] : table[4];
}

int64_t bitRateFor(double s, double l) {
  static const struct {
    double s, l;
    int64_t rate;
  } table[] = {{240, 360, 450000},    {360, 480, 770000},     {480, 640, 1200000},   {540, 960, 2074000},
               {720, 1280, 3500000},  {1080, 1920, 7900000},  {1440, 2560, 13000000}, {2160, 3840, 31000000}};
  // The rows grow, and the first one that holds both sides wins, so their order matters. For 533
  // by 1280 the short side fits the 540 row but the long side does not, so the 720 row's 3500000
  // applies.
  for (const auto& row : table)
    if (s <= row.s && l <= row.l) return row.rate;
  return 450000;
}

// A range with an invalid or endless duration counts as the asset's whole length, which gives the
// progress and the size estimate a number to work with.
double secondsToExport(const CMTimeRange& range, const AVAsset& asset) {
  const CMTime duration = range.duration;
  if (!CMTIME_IS_VALID(duration) || CMTIME_IS_POSITIVE_INFINITY(duration)) return CMTimeGetSeconds(asset.duration());
  return CMTimeGetSeconds(duration);
}
}  // namespace

std::shared_ptr<HXAssetExportSession> HXAssetExportSession::exportSessionWithAsset(std::shared_ptr<AVAsset> asset,
                                                                                   uint64_t preset) {
  return std::make_shared<HXAssetExportSession>(std::move(asset), preset);
}

// The orientation is read through the member because the parameter has already been moved from, so
// asset_ must stay declared before videoOrientation_ in the class. A null asset is accepted here
// and reported when the export starts.
HXAssetExportSession::HXAssetExportSession(std::shared_ptr<AVAsset> asset, uint64_t preset)
    : asset_(std::move(asset)),
      preset_(preset),
      videoOrientation_(asset_ ? hx_degressFromVideo(*asset_) : 0),
      audioQueue_(DispatchQueue::serial("HXAssetExportSession.audio")),
      videoQueue_(DispatchQueue::serial("HXAssetExportSession.video")),
      group_(std::make_unique<DispatchGroup>()) {}

// Defined here, where DispatchGroup is a complete type, as destroying it through its owning
// pointer requires.
HXAssetExportSession::~HXAssetExportSession() = default;

// Stores a copy, so replacing the render size or the instructions on the caller's object later
// does not change the export. Null brings back the default composition.
void HXAssetExportSession::setVideoComposition(const std::shared_ptr<const AVMutableVideoComposition>& composition) {
  videoComposition_ = composition ? std::make_shared<const AVMutableVideoComposition>(*composition) : nullptr;
}

// Copied like the composition. Without a mix, setUpAudio reads the first audio track alone instead
// of mixing them all.
void HXAssetExportSession::setAudioMix(const std::shared_ptr<const AVMutableAudioMix>& mix) {
  audioMix_ = mix ? std::make_shared<const AVMutableAudioMix>(*mix) : nullptr;
}

float HXAssetExportSession::progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

// A settled outcome outranks the writer, whose own state may say something else after a cancel or
// a failed read. The writer is taken out under the lock and asked after its release. Without one,
// before a start and after a reset, the answer is Unknown.
HXAssetExportSessionStatus HXAssetExportSession::status() const {
  std::shared_ptr<AVAssetWriter> writer;
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return *outcome_;
    writer = writer_;
  }
  if (!writer) return HXAssetExportSessionStatus::Unknown;
  switch (writer->status()) {
    case AVAssetWriterStatus::Writing: return HXAssetExportSessionStatus::Exporting;
    case AVAssetWriterStatus::Completed: return HXAssetExportSessionStatus::Completed;
    case AVAssetWriterStatus::Failed: return HXAssetExportSessionStatus::Failed;
    case AVAssetWriterStatus::Cancelled: return HXAssetExportSessionStatus::Cancelled;
    case AVAssetWriterStatus::Unknown: break;
  }
  return HXAssetExportSessionStatus::Unknown;
}

// The stored error comes first, then the writer's, then the reader's. The local references keep
// both objects alive even if a reset drops the members meanwhile.
std::optional<NSError> HXAssetExportSession::error() const {
  std::shared_ptr<AVAssetWriter> writer;
  std::shared_ptr<AVAssetReader> reader;
  {
    std::lock_guard lock(mutex_);
    if (error_) return error_;
    writer = writer_;
    reader = reader_;
  }
  if (writer && writer->error()) return writer->error();
  return reader ? reader->error() : std::nullopt;
}

// The result is in kilobytes of 1000 bytes, as bits are divided by 1000 and multiplied by 0.125.
// With 128000 for audio, 3500000 for video and 10 seconds it is (16 + 437.5) * 10 = 4535. It is 0
// when no asset or no video rate is available.
float HXAssetExportSession::estimatedExportSize() const {
  const double audio = audioSettings_ ? static_cast<double>(audioSettings_->encoderBitRate) : 128000;
  double video = 0;
  if (videoSettings_ && videoSettings_->compressionProperties && videoSettings_->compressionProperties->averageBitRate > 0) {
    video = static_cast<double>(videoSettings_->compressionProperties->averageBitRate);
  } else if (asset_) {
    const auto tracks = asset_->tracksWithMediaType(AVMediaTypeVideo);
    if (!tracks.empty())
      video = static_cast<double>(
          defaultVideoSettings(preset_, tracks.front().naturalSize()).compressionProperties->averageBitRate);
  }
  if (audio == 0 || video == 0 || !asset_) return 0;
  const double seconds = secondsToExport(timeRange_, *asset_);
  return static_cast<float>((audio / 1000 * 0.125 + video / 1000 * 0.125) * seconds);
}

AVVideoSettings HXAssetExportSession::defaultVideoSettings(uint64_t preset, CGSize size) {
  const PresetBounds bounds = boundsOf(preset);
  // A landscape frame is measured against the long side, a portrait or square one against the
  // short side. With preset 4, 1920 by 1080 has factor 1.5 and becomes 1280 by 720, 1080 by 1920
  // becomes 720 by 1280, and 1920 by 800 becomes 1280 by 533 after the fraction is cut off. A
  // smaller frame is not enlarged.
  const double bound = size.width > size.height ? bounds.longSide : bounds.shortSide;
  // Single precision, as the platform computes it: 1280 / (1280 / 360) is 360 again.
  const float factor = static_cast<float>(size.width) / static_cast<float>(bound);
  float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  if (factor > 1) w /= factor, h /= factor;  // only the width is held to its bound
  AVVideoSettings settings;
  settings.codec = AVVideoCodecTypeH264;
  settings.width = static_cast<int>(w);
  settings.height = static_cast<int>(h);
  settings.scalingMode = AVVideoScalingModeResizeAspectFill;
  AVVideoCompressionProperties properties;
  properties.averageBitRate = bitRateFor(std::min(w, h), std::max(w, h));
  properties.profileLevel = AVVideoProfileLevelH264HighAutoLevel;
  // Without reordering, frames are stored in the order they are shown.
  properties.allowFrameReordering = false;
  properties.expectedSourceFrameRate = 30;
  settings.compressionProperties = properties;
  return settings;
}

// The sample rate and channel count match the PCM that setUpAudio asks of the reader, and the bit
// rate is the one estimatedExportSize assumes when no settings are given.
AVAudioSettings HXAssetExportSession::defaultAudioSettings() {
  AVAudioSettings settings;
  settings.formatID = kAudioFormatMPEG4AACID;
  settings.channelLayoutTag = kAudioChannelLayoutTag_Stereo;
  settings.numberOfChannels = 2;
  settings.sampleRate = 44100;
  settings.encoderBitRate = 128000;
  return settings;
}

// Yields a composition only for a turned video; for an upright one it is null and setUpVideo reads
// the track directly. Given video settings decide the frame rate even when they carry none, and
// the track's own rate counts only without settings.
std::shared_ptr<AVMutableVideoComposition> HXAssetExportSession::buildDefaultVideoComposition() {
  if (!asset_) return nullptr;
  auto composition = fixedCompositionWithAsset(*asset_);
  if (!composition) return nullptr;
  double rate = 0;
  if (videoSettings_) {
    if (videoSettings_->compressionProperties) rate = videoSettings_->compressionProperties->averageNonDroppableFrameRate;
  } else {
    const auto tracks = asset_->tracksWithMediaType(AVMediaTypeVideo);
    if (!tracks.empty()) rate = tracks.front().nominalFrameRate;
  }
  // The rate is cut to a whole number, so 29.97 gives a frame duration of 1/29 of a second. A
  // missing rate, or one below 1, becomes 30.
  int whole = static_cast<int>(rate);
  if (whole <= 0) whole = 30;
  composition->setFrameDuration(CMTimeMake(1, whole));
  return composition;
}

// Builds the turn into the pixels, so the frames that reach the encoder are already upright.
std::shared_ptr<AVMutableVideoComposition> HXAssetExportSession::fixedCompositionWithAsset(const AVAsset& asset) {
  if (videoOrientation_ == 0) return nullptr;
  const auto tracks = asset.tracksWithMediaType(AVMediaTypeVideo);
  if (tracks.empty()) return nullptr;
  const AVAssetTrack& track = tracks.front();
  const double width = track.naturalWidth, height = track.naturalHeight;
  CGAffineTransform transform = CGAffineTransformIdentity;
  CGSize renderSize{width, height};
  switch (videoOrientation_) {
    case 90:
      // A point is rotated first and shifted afterwards. For 1920 by 1080 the corner (0, 1080)
      // goes to (-1080, 0) and the shift by the height brings it to (0, 0). The sides swap, so the
      // frame is rendered at 1080 by 1920.
      transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(height, 0), M_PI_2);
      renderSize = {height, width};
      break;
    case 180:
      // A half turn makes both coordinates negative, so the shift uses both sides and the render
      // size stays as it was.
      transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(width, height), M_PI);
      break;
    case 270:
      // Here the corner (width, 0) goes to (0, -width), and the shift by the width brings it to
      // the origin.
      transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(0, width), 3 * M_PI_2);
      renderSize = {height, width};
      break;
    default:
      return nullptr;
  }
  auto composition = AVMutableVideoComposition::videoComposition();
  composition->setRenderSize(renderSize);
  auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
  // Spans the whole asset, so that any range chosen for the export has an instruction covering it.
  instruction->timeRange = {kCMTimeZero, asset.duration()};
  auto layer = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(track);
  layer->setTransform(transform, kCMTimeZero);
  instruction->layerInstructions.push_back(layer);
  composition->setInstructions({instruction});
  return composition;
}

void HXAssetExportSession::failEarly(const NSError& error) {
  std::lock_guard lock(mutex_);
  error_ = error;
}

// The order of the steps matters: outputs and inputs are added before reading and writing start,
// and samples flow only after the writer's session has begun. A failure on the way calls the
// handler at once on the calling thread, before this method returns, while a started export calls
// it later on the main queue.
void HXAssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
  // Clears the flag of an earlier cancel, which would otherwise stop the pumps before their first
  // sample.
  cancelled_ = false;
  // A new start forgets what an earlier one left, an early failure's error included.
  {
    std::lock_guard lock(mutex_);
    error_.reset();
    outcome_.reset();
    reader_.reset();
    writer_.reset();
  }
  audioOutput_.reset(), videoOutput_.reset(), audioInput_.reset(), videoInput_.reset(), adaptor_.reset();
  // Holds the handler by reference, so it may be used only until the handler is moved into the
  // member below.
  auto earlyEnd = [&](const NSError& error) {
    failEarly(error);
    if (handler) handler();
  };
  if (!asset_) return earlyEnd(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "no asset to export"));
  if (outputURL_.empty()) return earlyEnd(NSError::make(AVFoundationErrorDomain, AVErrorOutputURLNotSet, "Output URL not set"));
  // The writer does not write over an existing file, so one left at the path is removed. If there
  // is none, the call fails and its result is ignored.
  std::remove(pathOfFileURL(outputURL_).c_str());
  NSError failure;
  auto reader = AVAssetReader::assetReaderWithAsset(asset_, &failure);
  if (!reader) return earlyEnd(failure);
  auto writer = AVAssetWriter::assetWriterWithURL(outputURL_, outputFileType_, &failure);
  if (!writer) return earlyEnd(failure);
  {
    std::lock_guard lock(mutex_);
    reader_ = reader;
    writer_ = writer;
  }
  duration_ = secondsToExport(timeRange_, *asset_);
  reader->setTimeRange(timeRange_);
  writer->setShouldOptimizeForNetworkUse(shouldOptimizeForNetworkUse_);
  writer->setMetadata(metadata_);
  setUpAudio();
  setUpVideo();
  if (!reader->startReading()) {
    return earlyEnd(reader->error().value_or(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot read")));
  }
  if (!writer->startWriting()) {
    return earlyEnd(writer->error().value_or(NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "cannot write")));
  }
  // Places the range's start at the beginning of the file: with a start of 5 seconds, a sample
  // stamped 7 is shown at 2.
  writer->startSessionAtSourceTime(timeRange_.start);
  handler_ = std::move(handler);
  // Each export asks the delegate afresh whether it draws, whatever an earlier one found out.
  delegateDraws_ = true;
  if (audioInput_) startPump(Pump::Audio);
  if (videoInput_) startPump(Pump::Video);
  auto self = shared_from_this();
  // Registered after the pumps have entered the group, since an empty group would notify
  // immediately. With neither input present that is what happens, and the export goes straight to
  // its finish. The captured reference keeps the session alive until then.
  group_->notify(DispatchQueue::main(), [self] { self->finishExport(); });
}

// Leaves audioInput_ null when there is no audio track or one of the ends refuses it; no audio
// pump is started then.
void HXAssetExportSession::setUpAudio() {
  const auto tracks = asset_->tracksWithMediaType(AVMediaTypeAudio);
  if (tracks.empty()) return;
  AVAudioSettings pcm;
  pcm.formatID = kAudioFormatLinearPCMID;
  pcm.sampleRate = 44100;
  pcm.numberOfChannels = 2;
  pcm.linearPCMBitDepth = 16;
  pcm.linearPCMIsBigEndian = false, pcm.linearPCMIsFloat = false, pcm.linearPCMIsNonInterleaved = false;
  std::shared_ptr<AVAssetReaderOutput> output;
  if (audioMix_) {
    auto mixed = AVAssetReaderAudioMixOutput::assetReaderAudioMixOutputWithAudioTracks(tracks, pcm);
    mixed->setAudioMix(audioMix_);
    output = mixed;
  } else {
    output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(tracks.front(), pcm);
  }
  // Samples are passed on unchanged, so the reader need not copy their data.
  output->setAlwaysCopiesSampleData(false);
  if (!reader_->canAddOutput(output)) return;
  reader_->addOutput(output);
  audioOutput_ = output;
  auto input = AVAssetWriterInput::assetWriterInputWithAudioSettings(audioSettings_.value_or(defaultAudioSettings()));
  input->setExpectsMediaDataInRealTime(false);
  if (!writer_->canAddInput(input)) return;
  writer_->addInput(input);
  audioInput_ = input;
}

void HXAssetExportSession::setUpVideo() {
  const auto tracks = asset_->tracksWithMediaType(AVMediaTypeVideo);
  if (tracks.empty()) return;
  // The caller's composition takes precedence over the one built for a turned video.
  std::shared_ptr<const AVMutableVideoComposition> composition = videoComposition_;
  if (!composition) composition = buildDefaultVideoComposition();
  AVPixelBufferAttributes decoding;
  decoding.pixelFormatType = kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
  decoding.ioSurfaceBacked = true;
  // Settings from the caller replace the decoding defaults as a whole; they are not merged.
  if (videoOutputSettings_) decoding = *videoOutputSettings_;
  std::shared_ptr<AVAssetReaderOutput> output;
  if (composition) {
    // This size picks the default encoder settings and the adaptor's buffers, so it must be that
    // of the frames as they leave the reader: 1080 by 1920 for a 1920 by 1080 track turned by 90
    // degrees.
    inputBufferSize_ = composition->renderSize();
    auto composed = AVAssetReaderVideoCompositionOutput::assetReaderVideoCompositionOutputWithVideoTracks(tracks, decoding);
    composed->setVideoComposition(composition);
    output = composed;
  } else {
    inputBufferSize_ = tracks.front().naturalSize();
    output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(tracks.front(), decoding);
  }
  output->setAlwaysCopiesSampleData(false);
  if (!reader_->canAddOutput(output)) return;
  reader_->addOutput(output);
  videoOutput_ = output;
  auto input = AVAssetWriterInput::assetWriterInputWithVideoSettings(
      videoSettings_.value_or(defaultVideoSettings(preset_, inputBufferSize_)));
  input->setExpectsMediaDataInRealTime(false);
  if (!writer_->canAddInput(input)) return;
  writer_->addInput(input);
  videoInput_ = input;
  AVPixelBufferAttributes attributes;
  // The buffers offered to a drawing delegate are BGRA, while the reader's default output is
  // two-plane YCbCr.
  attributes.pixelFormatType = kCVPixelFormatType_32BGRA;
  attributes.width = static_cast<int>(inputBufferSize_.width);
  attributes.height = static_cast<int>(inputBufferSize_.height);
  attributes.openGLESCompatible = true;
  adaptor_ = AVAssetWriterInputPixelBufferAdaptor::assetWriterInputPixelBufferAdaptorWithAssetWriterInput(input, attributes);
}

void HXAssetExportSession::startPump(Pump pump) {
  // The entry and its flag are set before the block is requested, because the block may run at
  // once on its queue and leave the group again.
  group_->enter();
  (pump == Pump::Video ? videoEntryOpen_ : audioEntryOpen_) = true;
  auto self = shared_from_this();
  auto& input = pump == Pump::Video ? videoInput_ : audioInput_;
  input->requestMediaDataWhenReadyOnQueue(pump == Pump::Video ? videoQueue_ : audioQueue_,
                                          [self, pump] { self->runPump(pump); });
}

void HXAssetExportSession::runPump(Pump pump) {
  // A cancelled writer still hands each input one last turn, which can come after the
  // completion has reset the session: there is nothing left to pump then.
  if (cancelled_) return;
  // Lets a delegate cancel from inside its drawing call without the session waiting for its own
  // queue.
  OnSessionQueue mark(this);
  const bool video = pump == Pump::Video;
  const auto& input = video ? videoInput_ : audioInput_;
  const auto& output = video ? videoOutput_ : audioOutput_;
  // One pump reports the progress, the video one if there is one, so that two tracks at different
  // positions do not make it jump back and forth.
  const bool countsProgress = video || !videoInput_;
  bool ended = false;
  while (input->isReadyForMoreMediaData()) {
    if (cancelled_) return;  // the cancel closes the group entry
    auto sample = output->copyNextSampleBuffer();
    if (!sample) {
      ended = true;
      break;
    }
    // Time since the start of the exported range, as the delegate and the progress need it. The
    // append further down takes the original time stamp.
    const CMTime time = CMTimeSubtract(sample->presentationTimeStamp, timeRange_.start);
    bool written = false, drawn = false;
    // Locked once per frame, which keeps the delegate alive for the whole drawing call.
    auto delegate = video && delegateDraws_ ? delegate_.lock() : nullptr;
    if (delegate && sample->imageBuffer) {
      // Without a pool or a buffer the frame is not lost: it is logged and the decoded sample goes
      // to the writer undrawn.
      auto pool = adaptor_->pixelBufferPool();
      auto buffer = pool ? pool->createPixelBuffer() : nullptr;
      if (!buffer) {
        SystemLog::write("Failed to create pixel buffer");
      } else if (delegate->assetExportSession(*this, *sample->imageBuffer, time, *buffer)) {
        // At the sample's own time: the writer makes it relative to the session's start.
        written = adaptor_->appendPixelBuffer(buffer, sample->presentationTimeStamp);
        drawn = true;
      } else {
        // No answer: the delegate does not implement drawing, so no later frame takes a buffer for it.
        delegateDraws_ = false;
      }
    }
    // Skipped once the delegate has drawn, even if that append failed, so that a frame is not
    // written twice.
    if (!drawn) written = input->appendSampleBuffer(*sample);
    if (countsProgress) updateProgress(time);
    if (!written) {
      ended = true;
      break;
    }
  }
  if (!ended && cancelled_) return;
  // Not ready while the writer still writes: this track is ahead of the other, and the input
  // gives the pump its next turn once that one has caught up.
  if (!ended && writer_->status() == AVAssetWriterStatus::Writing && !input->isFinished()) return;
  // Out of data, a failed write, or a writer that stopped: this pump is done.
  markInputComplete(input);
  closeGroupEntry(pump);
}

void HXAssetExportSession::markInputComplete(const std::shared_ptr<AVAssetWriterInput>& input) {
  if (reader_->status() == AVAssetReaderStatus::Failed) {
    std::lock_guard lock(mutex_);
    // The first error stays, since later ones tend to follow from it.
    if (!error_) error_ = reader_->error();
  }
  if (writer_->status() != AVAssetWriterStatus::Cancelled) input->markAsFinished();
}

// Both the pump and a cancel can get here, and the flag lets just the first of them leave the
// group, as a second leave would unbalance it. A plain bool is enough because each caller runs on
// that pump's own queue.
void HXAssetExportSession::closeGroupEntry(Pump pump) {
  bool& open = pump == Pump::Video ? videoEntryOpen_ : audioEntryOpen_;
  if (!open) return;
  open = false;
  group_->leave();
}

// Two seconds written out of eight give 0.25. An export without a positive length counts as 1, and
// a time that is not a number counts as 0.
void HXAssetExportSession::updateProgress(const CMTime& written) {
  const double seconds = CMTimeGetSeconds(written);
  float progress = duration_ > 0 ? static_cast<float>(seconds / duration_) : 1.0f;
  if (!std::isfinite(progress)) progress = 0;
  setProgressOnMain(progress);
}

// Runs at once on the main thread and is queued from the pumps. The lock is released before the
// observer and the delegate are called, so either can ask for progress() without blocking.
void HXAssetExportSession::setProgressOnMain(float progress) {
  auto announce = [self = shared_from_this(), progress] {
    {
      std::lock_guard lock(self->mutex_);
      self->progress_ = progress;
    }
    if (self->progressObserver_) self->progressObserver_(progress);
    if (auto delegate = self->delegate_.lock()) delegate->assetExportSessionDidProgress(*self);
  };
  if (TaskScheduler::shared().isMainThread()) announce();
  else DispatchQueue::main()->async(announce);
}

void HXAssetExportSession::cancelExport() {
  // Raised before any waiting, so a pump in the middle of its loop stops at the next sample.
  cancelled_ = true;
  if (sessionOfThisQueue == this) {  // waiting on our own queue would never end
    DispatchQueue::global()->async([self = shared_from_this()] { self->cancelNow(); });
    return;
  }
  cancelNow();
}

void HXAssetExportSession::cancelNow() {
  cancelled_ = true;
  auto self = shared_from_this();
  // Waiting on the video queue, and from there on the audio queue, ensures that neither pump is in
  // the middle of a sample when the reader and writer are stopped. Closing both entries empties
  // the group, and finishExport then runs and ends the export as cancelled.
  videoQueue_->sync([self] {
    self->closeGroupEntry(Pump::Video);
    self->audioQueue_->sync([self] { self->closeGroupEntry(Pump::Audio); });
  });
  std::shared_ptr<AVAssetReader> reader;
  std::shared_ptr<AVAssetWriter> writer;
  {
    // The main queue may reset the session at this moment, so both are copied under the lock and
    // kept alive for the calls below. Before a start both are null and nothing is cancelled.
    std::lock_guard lock(mutex_);
    reader = reader_;
    writer = writer_;
  }
  if (reader) reader->cancelReading();
  if (writer) writer->cancelWriting();
}

// Runs on the main queue after both group entries are closed, and chooses between closing the file
// properly and going straight to complete().
void HXAssetExportSession::finishExport() {
  auto self = shared_from_this();
  if (!writer_) return;  // reset while the group emptied
  {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = writer_->error();
  }
  if (reader_->status() == AVAssetReaderStatus::Failed && !cancelled_) {
    // A read that failed halfway ends failed with the reader's error, leaving no file.
    {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = reader_->error();
      outcome_ = HXAssetExportSessionStatus::Failed;
    }
    writer_->cancelWriting();
    return complete();
  }
  bool stored;
  {
    std::lock_guard lock(mutex_);
    stored = error_.has_value();
  }
  // The file is finalised only when nothing went wrong. With a stored error or a cancel,
  // complete() settles the outcome and clears up.
  if (!stored && !cancelled_ && writer_->status() != AVAssetWriterStatus::Cancelled) {
    writer_->finishWritingWithCompletionHandler([self] {
      // Brings the writer's completion back to the main queue, so that the final progress is
      // announced directly and precedes the handler.
      DispatchQueue::main()->async([self] {
        {
          std::lock_guard lock(self->mutex_);
          if (!self->error_) self->error_ = self->writer_->error();
        }
        self->complete();
      });
    });
    return;
  }
  complete();
}

// Progress, file removal and handler all come before the reset, so the handler can still read
// status() and error().
void HXAssetExportSession::complete() {
  if (cancelled_) {  // a cancel wins over whatever the writer finished
    if (writer_->status() == AVAssetWriterStatus::Writing) writer_->cancelWriting();
    std::lock_guard lock(mutex_);
    outcome_ = HXAssetExportSessionStatus::Cancelled;
  }
  bool decided;  // a cancel or a failed read: the progress stays where it was
  {
    std::lock_guard lock(mutex_);
    decided = outcome_.has_value();
  }
  if (!decided) setProgressOnMain(1.0f);
  // Read before the reset, which drops the writer this answer may come from.
  const HXAssetExportSessionStatus outcome = status();
  if (outcome == HXAssetExportSessionStatus::Failed || outcome == HXAssetExportSessionStatus::Cancelled)
    std::remove(pathOfFileURL(outputURL_).c_str());
  // Taken out of the member before the call, so the session no longer holds the handler or what it
  // captured while it runs.
  auto handler = std::move(handler_);
  handler_ = nullptr;
  if (handler) handler();
  // What the heap kept of this export's decoders, encoders and frames would otherwise sit
  // under the next export's peak.
  MediaMemoryReleaseFreedFrames([this] { reset(); });
}

// Returns the session to its state before a start: status() is Unknown, error() is empty and
// progress() is 0, without telling the observer. The output address, the range and the settings
// are kept for another export.
void HXAssetExportSession::reset() {
  {
    std::lock_guard lock(mutex_);
    error_.reset();
    progress_ = 0;
    outcome_.reset();
    reader_.reset();
    writer_.reset();
  }
  inputBufferSize_ = CGSizeZero;
  audioOutput_.reset(), videoOutput_.reset(), audioInput_.reset(), videoInput_.reset(), adaptor_.reset();
  handler_ = nullptr;
}
