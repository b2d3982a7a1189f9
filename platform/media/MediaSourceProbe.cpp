#include "platform/media/MediaSourceProbe.h"

#include <sys/stat.h>

namespace {
bool statOf(const std::string& path, off_t& size, timespec& modified) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  size = st.st_size;
  modified = st.st_mtim;
  return true;
}
}  // namespace

std::shared_ptr<const MediaSourceProbe> MediaSourceProbe::of(const AVFormatContext& probed, const std::string& path) {
  std::shared_ptr<MediaSourceProbe> probe(new MediaSourceProbe());
  probe->path_ = path;
  if (!statOf(path, probe->size_, probe->modified_)) return nullptr;
  for (unsigned i = 0; i < probed.nb_streams; ++i) {
    std::unique_ptr<AVCodecParameters, CodecParametersCloser> copy(avcodec_parameters_alloc());
    if (!copy || avcodec_parameters_copy(copy.get(), probed.streams[i]->codecpar) < 0) return nullptr;
    probe->streams_.push_back(std::move(copy));
  }
  return probe;
}

MediaSourceProbe::~MediaSourceProbe() = default;

bool MediaSourceProbe::applyTo(AVFormatContext& opened, const std::string& path) const {
  off_t size = 0;
  timespec modified{};
  if (path != path_ || !statOf(path, size, modified) || size != size_ || modified.tv_sec != modified_.tv_sec ||
      modified.tv_nsec != modified_.tv_nsec || opened.nb_streams != streams_.size())
    return false;
  for (unsigned i = 0; i < opened.nb_streams; ++i) {
    const AVCodecParameters& header = *opened.streams[i]->codecpar;
    if (header.codec_type != streams_[i]->codec_type || header.codec_id != streams_[i]->codec_id) return false;
  }
  for (unsigned i = 0; i < opened.nb_streams; ++i)
    if (avcodec_parameters_copy(opened.streams[i]->codecpar, streams_[i].get()) < 0) return false;
  // A demuxer may still look into a stream's first packets for another codec (a WAV file's
  // for one carried over S/PDIF): every format's probe over a growing run of packets, each
  // time the file is opened, as a looped song is for each repeat. The full probe kept the
  // header's codec, so its first look, at the first packet, is all that is left to do.
  opened.probesize = 32;  // the least the library takes
  return true;
}
