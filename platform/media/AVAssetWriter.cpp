/*
 * Drives an FFmpeg muxer through the life of one output file. startWriting opens the inputs'
 * encoders, then the file, and writes the header; the inputs then hand in packets through
 * writePacket, and finishing writes the trailer. The status goes from Unknown to Writing and ends
 * as Completed, Failed or Cancelled. mutex_ guards the status and the muxer, and interleaving_ is
 * stopped only after that lock is released.
 */
#include "platform/media/AVAssetWriter.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVAssetWriterInput.h"
#include "platform/media/AVError.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaFileURL.h"

namespace {
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// "a.mp4" gives ".", "/a.mp4" gives "/" and "/x/a.mp4" gives "/x".
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}
}  // namespace

std::shared_ptr<AVAssetWriter> AVAssetWriter::assetWriterWithURL(const std::string& url, const std::string& fileType,
                                                                  NSError* error) {
  auto fail = [&](const std::string& text) -> std::shared_ptr<AVAssetWriter> {
    if (error) *error = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, text);
    return nullptr;
  };
  std::string format;
  if (fileType == AVFileTypeMPEG4 || fileType == AVFileTypeAppleM4V) format = "mp4";
  else if (fileType == AVFileTypeQuickTimeMovie) format = "mov";
  else return fail("the file type \"" + fileType + "\" cannot be written");
  const std::string path = pathOfFileURL(url);
  if (path.empty()) return fail("no file to write");
  if (exists(path)) return fail("a file is already at " + path);
  if (!exists(folderOf(path))) return fail("no folder for " + path);
  return std::make_shared<AVAssetWriter>(path, format);
}

AVAssetWriter::AVAssetWriter(std::string path, std::string format) : path_(std::move(path)), format_(std::move(format)) {}

// Freeing the context does not close its file, so that is done first. A writer destroyed while
// still writing leaves a file without a trailer.
AVAssetWriter::~AVAssetWriter() {
  std::lock_guard lock(mutex_);
  closeFileLocked();
  inputs_.clear();  // encoders go before the streams they write to
  if (output_) avformat_free_context(output_);
}

bool AVAssetWriter::canAddInput(const std::shared_ptr<AVAssetWriterInput>& input) const {
  std::lock_guard lock(mutex_);
  // An input belongs to one writer at a time, and is free again once that writer is gone.
  return input && status_ == AVAssetWriterStatus::Unknown && input->writer_.expired() && input->canEncode();
}

void AVAssetWriter::addInput(const std::shared_ptr<AVAssetWriterInput>& input) {
  // canAddInput locks mutex_ itself, so the lock below must come after it: a std::mutex cannot be
  // taken twice by one thread.
  if (!canAddInput(input)) return;
  // Weak, because the writer owns its inputs and a strong pointer back would keep both alive
  // forever.
  input->writer_ = weak_from_this();
  input->lane_ = interleaving_.addLane();
  std::lock_guard lock(mutex_);
  inputs_.push_back(input);
}

std::vector<std::shared_ptr<AVAssetWriterInput>> AVAssetWriter::inputs() const {
  std::lock_guard lock(mutex_);
  return inputs_;
}

bool AVAssetWriter::startWriting() {
  std::unique_lock lock(mutex_);
  if (status_ != AVAssetWriterStatus::Unknown) return false;
  auto failed = [&](const std::string& text, int code) {
    status_ = AVAssetWriterStatus::Failed;
    error_ = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, ffmpeg::describe(text, code));
    closeFileLocked();
    std::remove(path_.c_str());
    return false;
  };
  // The format is named outright, so the path's extension does not choose the container.
  int rc = avformat_alloc_output_context2(&output_, nullptr, format_.c_str(), path_.c_str());
  if (rc < 0 || !output_) return failed("cannot make the file", rc);
  // The muxer needs its streams set up before the header is written. The file is not open yet, so
  // a failure here has nothing to close or delete.
  for (const auto& input : inputs_)
    if (auto e = input->open(*output_)) {
      status_ = AVAssetWriterStatus::Failed;
      error_ = e;
      return false;
    }
  for (const auto& item : metadata_) {
    // The common key wins over the item's own; an item with neither is left out.
    const std::string& key = item.commonKey.empty() ? item.key : item.commonKey;
    if (!key.empty()) av_dict_set(&output_->metadata, key.c_str(), item.stringValue.c_str(), 0);
  }
  if ((rc = avio_open(&output_->pb, path_.c_str(), AVIO_FLAG_WRITE)) < 0) return failed("cannot write " + path_, rc);
  // Set only once the open has succeeded, since cancelWriting deletes the file on the strength of
  // this flag.
  fileOpen_ = true;
  AVDictionary* options = nullptr;
  // Makes the trailer step move the index to the front, so playback can begin before the whole
  // file has arrived.
  if (shouldOptimizeForNetworkUse_) av_dict_set(&options, "movflags", "+faststart", 0);
  rc = avformat_write_header(output_, &options);
  // The muxer leaves options it did not use in the dictionary, so it is freed whether or not the
  // header was written.
  av_dict_free(&options);
  if (rc < 0) return failed("cannot write the file's header", rc);
  status_ = AVAssetWriterStatus::Writing;
  return true;
}

void AVAssetWriter::startSessionAtSourceTime(const CMTime& time) {
  std::lock_guard lock(mutex_);
  // A time that is not numeric is ignored and the earlier start stays, zero at first.
  if (CMTIME_IS_NUMERIC(time)) sessionStart_ = time;
}

void AVAssetWriter::finishWritingWithCompletionHandler(std::function<void()> handler) {
  // Done without mutex_, because the inputs reach the writer through methods that lock it, such as
  // writePacket.
  if (isWriting())
    for (const auto& input : inputs()) input->markAsFinished();
  {
    std::lock_guard lock(mutex_);
    // Checked again, since a last packet may have failed or another thread may have cancelled
    // meanwhile.
    if (status_ == AVAssetWriterStatus::Writing) {
      // Must come before the close: it still writes queued packets and the index to the file.
      const int rc = av_write_trailer(output_);
      closeFileLocked();
      if (rc < 0) {
        status_ = AVAssetWriterStatus::Failed;
        error_ = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, ffmpeg::describe("cannot finish the file", rc));
      } else {
        status_ = AVAssetWriterStatus::Completed;
      }
    }
  }
  interleaving_.stop();
  // Runs whatever the outcome, even if writing never started, so the handler has to look at the
  // status.
  if (handler) DispatchQueue::global()->async(std::move(handler));
}

void AVAssetWriter::cancelWriting() {
  {
    std::lock_guard lock(mutex_);
    // A finished, failed or already cancelled writer is left as it is, so a completed file is not
    // deleted.
    if (status_ != AVAssetWriterStatus::Writing && status_ != AVAssetWriterStatus::Unknown) return;
    status_ = AVAssetWriterStatus::Cancelled;
    // Read first, because closeFileLocked clears the flag.
    const bool hadFile = fileOpen_;
    closeFileLocked();
    if (hadFile) std::remove(path_.c_str());
  }
  interleaving_.stop();
}

AVAssetWriterStatus AVAssetWriter::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<NSError> AVAssetWriter::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool AVAssetWriter::isWriting() const { return status() == AVAssetWriterStatus::Writing; }

CMTime AVAssetWriter::sessionStart() const {
  std::lock_guard lock(mutex_);
  return sessionStart_;
}

bool AVAssetWriter::writePacket(AVPacket* packet) {
  {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetWriterStatus::Writing) return false;
    // The muxer may hold packets back to order them across streams, so an error can concern an
    // earlier packet than this one.
    const int rc = av_interleaved_write_frame(output_, packet);
    if (rc >= 0) return true;
    status_ = AVAssetWriterStatus::Failed;
    error_ = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, ffmpeg::describe("cannot write " + path_, rc));
  }
  interleaving_.stop();
  return false;
}

void AVAssetWriter::fail(const NSError& error) {
  {
    std::lock_guard lock(mutex_);
    // The first failure is kept; later ones do not replace its error.
    if (status_ != AVAssetWriterStatus::Writing) return;
    status_ = AVAssetWriterStatus::Failed;
    error_ = error;
  }
  interleaving_.stop();
}

// Call with mutex_ held. A second call does nothing.
void AVAssetWriter::closeFileLocked() {
  if (fileOpen_ && output_ && output_->pb) avio_closep(&output_->pb);
  fileOpen_ = false;
}
