#pragma once
// Private to platform/media: what probing a media file found (each stream's codec
// parameters), kept by the asset that probed it and carried by its tracks' segments, so the
// readers that open the file again (pictures, sound) skip probing it. A file changed since
// (another size or modification time) is probed again. Immutable once made; any thread.
#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/FFmpegSupport.h"

class MediaSourceProbe {
 public:
  // The probe of an input that avformat_find_stream_info has read; null when the file's
  // facts cannot be read.
  static std::shared_ptr<const MediaSourceProbe> of(const AVFormatContext& probed, const std::string& path);
  ~MediaSourceProbe();

  // Gives a freshly opened input of the same file the streams' parameters the probe found,
  // and ends the demuxer's own search of the packets for another codec at the first packet;
  // false when the file or its streams are not the probed ones (the input is then probed).
  bool applyTo(AVFormatContext& opened, const std::string& path) const;

 private:
  struct CodecParametersCloser {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
  };
  MediaSourceProbe() = default;

  std::string path_;
  off_t size_ = 0;
  timespec modified_{};
  std::vector<std::unique_ptr<AVCodecParameters, CodecParametersCloser>> streams_;
};
