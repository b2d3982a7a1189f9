/*
 * Records microphone blocks into an audio file, mixing and resampling them on the way.
 * createWithUrl() checks the settings and opens the writer, start() turns recording on and
 * subscribes to the microphone, and append() converts each block that arrives. stop() closes the
 * file and drops the writer, so createWithUrl() has to come again before the next start(). The
 * mutex keeps the writer and the resampling state consistent between the microphone's thread and
 * the caller's.
 */
#include "platform/media/ZPRecord.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/device/Microphone.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVAudioSettings.h"
#include "platform/runtime/ClassTable.h"

namespace {

constexpr const char* kErrorDomain = "ZPRecordErrorDomain";

double number(const nlohmann::json& settings, const char* key, double fallback) {
  return ZPPluginParamHelper::getFloatValueInDict(settings, key, fallback);
}

}  // namespace

// The listener holds this object only weakly, so it does not keep it alive. A block being appended
// holds a strong pointer, so destruction cannot begin in the middle of append().
ZPRecord::~ZPRecord() {
  if (listener_) Microphone::current().removeListener(listener_);
  std::lock_guard lock(mutex_);
  if (writer_) writer_->finish();
}

std::string ZPRecord::getAuthorizationStatus() {
  switch (Microphone::current().permission()) {
    case Microphone::Permission::NotDetermined: return "notDetermined";
    case Microphone::Permission::Denied: return "denied";
    case Microphone::Permission::Authorized: break;
  }
  return "authorized";
}

void ZPRecord::requestPermission(std::function<void(bool)> block) {
  // The system answers after the user has chosen, on the main queue.
  DispatchQueue::main()->async([block = std::move(block)] {
    bool granted = Microphone::current().askUser();
    if (block) block(granted);
  });
}

void ZPRecord::createWithUrl(const std::string& url, const nlohmann::json& settings, std::optional<NSError>* error) {
  std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  const double rate = number(settings, AVSampleRateKey, 44100);
  const double channels = number(settings, AVNumberOfChannelsKey, 1);
  const auto format = int64_t(number(settings, AVFormatIDKey, double(kAudioFormatLinearPCM)));
  const auto bits = int64_t(number(settings, AVLinearPCMBitDepthKey, 16));
  // Each failure returns before a member is changed, so a writer set up earlier stays in place. A
  // null error is allowed.
  auto fail = [&](const std::string& why) {
    if (error) *error = NSError::make(kErrorDomain, 1, why);
  };
  // The rate test is a negated range so that NaN, which fails every comparison, is refused as
  // well.
  if (!(rate >= 1000 && rate <= 192000) || (channels != 1 && channels != 2)) return fail("unsupported rate or channels");
  if (format != kAudioFormatLinearPCM && format != kAudioFormatMPEG4AAC) return fail("unsupported format");
  // Bit depth, float and byte order are checked for PCM only; for AAC they are ignored.
  if (format == kAudioFormatLinearPCM && (bits != 16 || number(settings, AVLinearPCMIsFloatKey, 0) != 0 ||
                                          number(settings, AVLinearPCMIsBigEndianKey, 0) != 0))
    return fail("only little-endian 16-bit integer PCM is recorded");
  // AAC wins over the extension. The match is case-sensitive and needs a character before the dot,
  // so PCM to "a.CAF" becomes a WAV file.
  auto kind = format == kAudioFormatMPEG4AAC ? RecordingFileWriter::Kind::AAC
              : path.size() > 4 && path.compare(path.size() - 4, 4, ".caf") == 0 ? RecordingFileWriter::Kind::CAF
                                                                                   : RecordingFileWriter::Kind::WAV;
  auto writer = RecordingFileWriter::create(kind, path, int(std::lround(rate)), int(channels));
  if (!writer) return fail("cannot create " + path);
  // The file is already open here, so append() does not wait for that. Changing the members under
  // one lock keeps it from pairing the new writer with the old rate or channel count.
  std::lock_guard lock(mutex_);
  path_ = path;
  kind_ = kind;
  sampleRate_ = int(std::lround(rate));
  channels_ = int(channels);
  writer_ = std::move(writer);
  recording_ = false;
  phase_ = 0;
  last_.clear();
}

bool ZPRecord::prepareToStart() {
  std::lock_guard lock(mutex_);
  return writer_ != nullptr;
}

bool ZPRecord::start() {
  {
    std::lock_guard lock(mutex_);
    if (!writer_ || Microphone::current().permission() != Microphone::Permission::Authorized) return false;
    recording_ = true;
  }
  // After pause() the listener is still registered, and a second one would write each block twice.
  // mutex_ is released by now, so a block arriving during registration can take it in append().
  if (!listener_)
    listener_ = Microphone::current().addListener([weak = weakAs<ZPRecord>()](const MicrophoneBlock& block) {
      if (auto self = weak.lock()) self->append(block);
    });
  return true;
}

void ZPRecord::pause() {
  std::lock_guard lock(mutex_);
  // The listener stays and append() drops blocks meanwhile. phase_ and last_ are kept, so
  // resampling carries on from the last frame before the pause.
  recording_ = false;
}

void ZPRecord::stop() {
  // A block that still arrives after this finds recording_ off and is dropped. Calling stop()
  // again does nothing, as the id is 0 and the writer gone.
  if (listener_) Microphone::current().removeListener(listener_);
  listener_ = 0;
  std::lock_guard lock(mutex_);
  recording_ = false;
  if (writer_) writer_->finish();
  writer_.reset();
}

bool ZPRecord::isRecording() {
  std::lock_guard lock(mutex_);
  return recording_;
}

void ZPRecord::append(const MicrophoneBlock& block) {
  std::lock_guard lock(mutex_);
  if (!recording_ || !writer_ || block.channels < 1 || block.sampleRate <= 0) return;
  const size_t inFrames = block.samples.size() / size_t(block.channels);
  // Each input frame mixed to the recording's channel count.
  auto frameAt = [&](size_t i, int c) -> double {
    const int16_t* f = block.samples.data() + i * size_t(block.channels);
    if (block.channels == channels_) return f[c];
    // The block's channel count is not 1 here, so f[1] exists. In the case after this one, both
    // output channels get the block's first.
    if (channels_ == 1) return (double(f[0]) + f[1]) / 2;
    return f[0];
  };
  if (last_.empty()) {
    if (!inFrames) return;
    last_.assign(size_t(channels_), 0);
    for (int c = 0; c < channels_; ++c) last_[size_t(c)] = int16_t(frameAt(0, c));
  }
  // Linear interpolation between the previous input frame (position -1) and this block's.
  const double step = double(block.sampleRate) / sampleRate_;
  std::vector<int16_t> out;
  out.reserve(size_t(double(inFrames) / step + 2) * size_t(channels_));
  double pos = phase_;
  // A position past the last frame has to wait for the next block to interpolate towards; 1e-9
  // forgives rounding. With 4 frames and a step of 1.5, positions 0, 1.5 and 3 are written and pos
  // ends at 4.5.
  while (pos < double(inFrames) - 1 + 1e-9) {
    const double at = pos;
    const auto i = long(std::floor(at));
    const double t = at - double(i);
    for (int c = 0; c < channels_; ++c) {
      double a = i < 0 ? last_[size_t(c)] : frameAt(size_t(i), c);
      // At the last frame t is practically 0, so using a for the absent neighbour changes nothing.
      double b = i + 1 < long(inFrames) ? frameAt(size_t(i + 1), c) : a;
      out.push_back(int16_t(std::lround(a + (b - a) * t)));
    }
    pos += step;
  }
  // Counted from the next block's first frame: 4.5 becomes 0.5. With a step of 0.5, pos ends at
  // 3.5 and gives -0.5, halfway between last_ and that frame.
  phase_ = pos - double(inFrames);
  for (int c = 0; c < channels_; ++c) last_[size_t(c)] = int16_t(frameAt(inFrames - 1, c));
  if (!out.empty()) writer_->write(out.data(), out.size() / size_t(channels_));
}

bool ZPRecord::setCategory(int64_t category) { return setCategoryWithOptions(category, 0); }

bool ZPRecord::setCategoryWithOptions(int64_t category, int64_t options) {
  // Other categories fail without touching the audio session.
  if (category != 1) return false;
  return AVAudioSession::sharedInstance().setCategory(AVAudioSessionCategoryPlayAndRecord, options);
}

void registerZPRecord(ClassTable& table) {
  table.add<ZPRecord>("ZPRecord", "NSObject")
      .classMethod("setCategory:withError:", &ZPRecord::setCategory)
      .classMethod("setCategory:withOptions:withError:", &ZPRecord::setCategoryWithOptions);
}
