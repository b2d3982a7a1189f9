/*
 * Builds pictures, clips and archives for tests, and decodes GIFs and clips back into numbers a
 * test can compare. The picture writers share one path: start libvips, wrap or create pixels as an
 * image, set its metadata, save, then release the image and clear the library's error text.
 * writeClip pushes generated frames through encodeAndWrite into a muxer; play goes the other way,
 * from packets to decoded frames to totals. Library failures come back as false or as an empty or
 * partly filled result. The methods keep no state of their own between calls.
 */
#include "platform/testing/VNTestMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}
#include <sys/stat.h>
#include <vips/vips.h>
#include <zip.h>

#include <cmath>
#include <random>
#include <vector>

namespace {
// A format name outside these four gives false without touching the path. The savers take options
// as name and value pairs ended by a null, so the closing nullptr must stay last.
bool savePicture(VipsImage* image, const std::string& path, const std::string& format) {
  if (format == "png") return vips_pngsave(image, path.c_str(), nullptr) == 0;
  if (format == "jpg") return vips_jpegsave(image, path.c_str(), "Q", 90, nullptr) == 0;
  if (format == "gif") return vips_gifsave(image, path.c_str(), nullptr) == 0;
  if (format == "heic")
    return vips_heifsave(image, path.c_str(), "compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr) == 0;
  return false;
}

// Sends a frame (or the end) to the encoder and writes what comes out.
bool encodeAndWrite(AVFormatContext* out, AVCodecContext* enc, AVStream* stream, AVFrame* frame) {
  // A null frame tells the encoder that no more input comes; it then hands out whatever it was
  // still holding.
  if (avcodec_send_frame(enc, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  int code;
  // One frame sent may yield no packet or several, so packets are taken until the encoder has none
  // ready.
  while ((code = avcodec_receive_packet(enc, packet)) >= 0) {
    // The video time base is one frame long, so 1 means one frame. This has to come before the
    // rescaling, which turns it into stream ticks.
    if (enc->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration == 0) packet->duration = 1;
    // Writing the header may have changed the stream's time base, so the encoder's units cannot be
    // written as they are. From 1/25 to 1/12800, for example, pts 3 becomes 1536.
    av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(out, packet) < 0) {
      av_packet_free(&packet);
      return false;
    }
  }
  av_packet_free(&packet);
  // EAGAIN means the encoder wants another frame and EOF that it is fully flushed; both are normal
  // ends, and any other code is a failure.
  return code == AVERROR(EAGAIN) || code == AVERROR_EOF;
}
}  // namespace

bool VNTestMedia::writePicture(const std::string& path, int width, int height, const std::string& format,
                               int orientation, bool alpha) {
  // Starting libvips again is harmless, so each picture method does it for itself and callers need
  // no setup.
  if (VIPS_INIT("vexo-tests") != 0) return false;
  const int bands = alpha ? 4 : 3;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bands);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * bands];
      // Red grows from left to right and green from top to bottom, reaching 255 at the last column
      // or row: with width 101, x = 50 gives 127 and x = 100 gives 255. The max keeps a picture
      // one pixel wide or high from dividing by zero.
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      p[2] = static_cast<uint8_t>(x < width / 2 ? 40 : 220);  // left and right halves tell a turn apart
      // The upper half is opaque and the lower half fully transparent, so both extremes occur in
      // one picture.
      if (alpha) p[3] = static_cast<uint8_t>(y < height / 2 ? 255 : 0);
    }
  VipsImage* image =
      vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
  if (!image) return false;
  // Raw memory carries no colour meaning, so the image is told that its bands are sRGB.
  image->Type = VIPS_INTERPRETATION_sRGB;
  // Orientation 1 is upright, the same as having no tag, so none is written for it.
  if (orientation != 1) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
  const bool ok = savePicture(image, path, format);
  g_object_unref(image);
  // libvips gathers error text across calls; clearing it keeps a failure here from showing up in a
  // later call's message.
  vips_error_clear();
  return ok;
}

namespace {
// Copies a buffer that a libvips saver allocated and frees the original. Such buffers come from
// GLib's allocator, hence g_free. Call it only after a successful save.
std::vector<uint8_t> takeBuffer(void* buffer, size_t size) {
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}
}  // namespace

std::vector<uint8_t> VNTestMedia::blackPicture(int width, int height, const std::string& format, int orientation) {
  if (VIPS_INIT("vexo-tests") != 0) return {};
  VipsImage* black = nullptr;
  if (vips_black(&black, width, height, "bands", 3, nullptr) != 0) return {};
  if (orientation) vips_image_set_int(black, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t length = 0;
  const int rc = format == "png" ? vips_pngsave_buffer(black, &buffer, &length, nullptr)
                                 : vips_jpegsave_buffer(black, &buffer, &length, nullptr);
  g_object_unref(black);
  vips_error_clear();
  return rc == 0 ? takeBuffer(buffer, length) : std::vector<uint8_t>{};
}

std::vector<uint8_t> VNTestMedia::jpegOfPixels(const std::vector<uint8_t>& rgba, int width, int height,
                                               int orientation) {
  if (VIPS_INIT("vexo-tests") != 0) return {};
  // The image borrows the caller's pixels instead of copying them, so `rgba` must stay alive until
  // the image is released below.
  VipsImage* in = vips_image_new_from_memory(rgba.data(), rgba.size(), width, height, 4, VIPS_FORMAT_UCHAR);
  if (!in) return {};
  VipsImage* rgb = nullptr;
  void* buffer = nullptr;
  size_t size = 0;
  // Keeps bands 0 to 2, the colour, and leaves out band 3. The result is a separate image, which
  // can then carry the orientation tag.
  int rc = vips_extract_band(in, &rgb, 0, "n", 3, nullptr);
  if (rc == 0) {
    vips_image_set_int(rgb, VIPS_META_ORIENTATION, orientation);
    // With subsampling off, each pixel keeps its own colour sample; otherwise neighbouring pixels
    // would share blended colour.
    rc = vips_jpegsave_buffer(rgb, &buffer, &size, "Q", 100, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF, nullptr);
    g_object_unref(rgb);
  }
  g_object_unref(in);
  vips_error_clear();
  return rc == 0 ? takeBuffer(buffer, size) : std::vector<uint8_t>{};
}

VNTestMedia::GIFFrames VNTestMedia::readGIF(const std::vector<uint8_t>& gif) {
  GIFFrames out;
  if (VIPS_INIT("vexo-tests") != 0) return out;
  // An "n" of -1 loads every frame, stacked top to bottom in one tall image.
  VipsImage* image = vips_image_new_from_buffer(gif.data(), gif.size(), "", "n", -1, nullptr);
  if (!image) {
    vips_error_clear();
    return out;
  }
  const int pageHeight = vips_image_get_page_height(image);
  // Three frames 10 rows high make 30 rows: pages 0, 1 and 2 start at rows 0, 10 and 20, and page
  // 3 would start at 30, which ends the loop.
  for (int page = 0; page * pageHeight < image->Ysize; ++page) {
    double* pixel = nullptr;
    int n = 0;
    // A frame whose point cannot be read, or that has fewer than three bands, adds no entry.
    // `pixel` is allocated by the call and stays null if it fails, which g_free accepts.
    if (vips_getpoint(image, &pixel, &n, 0, page * pageHeight, nullptr) == 0 && n >= 3)
      out.firstPixels.push_back({int(pixel[0]), int(pixel[1]), int(pixel[2])});
    g_free(pixel);
  }
  int* delays = nullptr;
  int count = 0;
  // The array still belongs to the image, so it is copied before the image is released and is not
  // freed here.
  if (vips_image_get_array_int(image, "delay", &delays, &count) == 0) out.delays.assign(delays, delays + count);
  g_object_unref(image);
  vips_error_clear();
  return out;
}

bool VNTestMedia::writeFramesForTools(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                                      int frames, int delayMilliseconds) {
  if (VIPS_INIT("vexo-tests") != 0) return false;
  // `rgba` must hold width * height * frames * 4 bytes: three 2x2 frames need 48. They are
  // borrowed, so the image must not outlive them.
  VipsImage* tall = vips_image_new_from_memory(rgba.data(), rgba.size(), width, height * frames, 4, VIPS_FORMAT_UCHAR);
  if (!tall) return false;
  VipsImage* copy = nullptr;
  // The copy has a header of its own for the colour meaning and the metadata, while the pixels
  // still come from `tall`; that is why `tall` is released last.
  bool ok = vips_copy(tall, &copy, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) == 0;
  if (ok) {
    // The page height is what divides the tall image into frames; without it the frames would read
    // as one long picture.
    vips_image_set_int(copy, "page-height", height);
    std::vector<int> delays(static_cast<size_t>(frames), delayMilliseconds);
    vips_image_set_array_int(copy, "delay", delays.data(), frames);
    ok = vips_image_write_to_file(copy, path.c_str(), nullptr) == 0;
    g_object_unref(copy);
  }
  g_object_unref(tall);
  vips_error_clear();
  return ok;
}

std::vector<uint8_t> VNTestMedia::gifOfFrames(const std::vector<uint8_t>& rgba, int width, int height,
                                              const std::vector<int>& delaysMilliseconds) {
  const int frames = static_cast<int>(delaysMilliseconds.size());
  // The number of delays decides the number of frames, so an empty list means there is nothing to
  // write.
  if (VIPS_INIT("vexo-tests") != 0 || frames == 0) return {};
  VipsImage* image = vips_image_new_from_memory_copy(rgba.data(), rgba.size(), width, height * frames, 4, VIPS_FORMAT_UCHAR);
  if (!image) return {};
  vips_image_set_int(image, "page-height", height);
  vips_image_set_array_int(image, "delay", delaysMilliseconds.data(), frames);
  // A loop count of 0 means repeating without end.
  vips_image_set_int(image, "loop", 0);
  void* buffer = nullptr;
  size_t size = 0;
  const bool ok = vips_gifsave_buffer(image, &buffer, &size, nullptr) == 0;
  g_object_unref(image);
  vips_error_clear();
  if (!ok) return {};
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  g_free(buffer);
  return bytes;
}

bool VNTestMedia::writeClip(const std::string& path, int width, int height, int framesPerSecond, int frames,
                            bool withAudio) {
  // The log level applies to the whole process, so it stays in force after this call; messages
  // less severe than fatal are dropped.
  av_log_set_level(AV_LOG_FATAL);
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0) return false;
  bool ok = true;
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* video = avcodec_alloc_context3(videoCodec);
  video->width = width;
  video->height = height;
  video->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick per picture, which lets the frame number serve directly as its timestamp.
  video->time_base = AVRational{1, framesPerSecond};
  video->framerate = AVRational{framesPerSecond, 1};
  // MP4 keeps the codec's setup data in the file's header instead of in the packets, so the flag
  // must be set before the encoder opens. QSCALE selects a fixed quality in place of a target bit
  // rate.
  video->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_GLOBAL_HEADER;
  video->global_quality = FF_QP2LAMBDA * 2;  // keeps the noise, so re-encoding has real work
  ok = ok && avcodec_open2(video, videoCodec, nullptr) >= 0;
  AVStream* videoStream = avformat_new_stream(out, nullptr);
  // Opening the encoder produces its setup data, so the parameters are copied to the stream only
  // afterwards.
  avcodec_parameters_from_context(videoStream->codecpar, video);
  videoStream->time_base = video->time_base;

  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  if (withAudio && ok) {
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    audio = avcodec_alloc_context3(audioCodec);
    audio->sample_rate = 48000;
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->bit_rate = 64000;
    audio->time_base = AVRational{1, 48000};
    audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The encoder's frame_size, which the sound loop depends on, is known only once it is open.
    ok = avcodec_open2(audio, audioCodec, nullptr) >= 0;
    audioStream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;
  }
  // From here each step runs only if all before it succeeded, while the cleanup at the end runs
  // either way. The file must be open before the header can be written.
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(out, nullptr) >= 0;

  // The fixed seed gives the same noise in every run.
  std::mt19937 random(7);
  AVFrame* frame = av_frame_alloc();
  frame->format = video->pix_fmt;
  frame->width = width;
  frame->height = height;
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  const int64_t totalSamples = static_cast<int64_t>(frames) * 48000 / framesPerSecond;
  int64_t samplesDone = 0;
  for (int i = 0; ok && i < frames; ++i) {
    // The encoder may still refer to the previous picture's buffer; this gives the frame a fresh
    // one in that case, so drawing cannot alter a picture already sent.
    ok = av_frame_make_writable(frame) >= 0;
    // Brightness is a checkerboard of 4x4 blocks, noise against mid grey, whose fields swap with
    // each picture: the top-left block is grey in picture 0 and noise in picture 1.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(((x / 4 + y / 4 + i) % 2) ? random() % 256 : 128);
    // In YUV 4:2:0 the two colour planes have half the width and half the height of the brightness
    // plane.
    for (int plane = 1; plane < 3; ++plane)
      for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
          frame->data[plane][y * frame->linesize[plane] + x] = static_cast<uint8_t>(random() % 256);
    frame->pts = i;
    ok = ok && encodeAndWrite(out, video, videoStream, frame);
    // Sound up to the end of this picture, so both tracks last as long.
    const int64_t soundEnd = static_cast<int64_t>(i + 1) * 48000 / framesPerSecond;
    // Only whole encoder frames are sent. At 30 pictures a second and 1024 samples a frame,
    // picture 0 ends at sample 1600, so one frame fits; picture 1 ends at 3200, so two more
    // follow, up to 3072.
    while (ok && audio && samplesDone + audio->frame_size <= std::max(soundEnd, int64_t{0})) {
      AVFrame* sound = av_frame_alloc();
      sound->nb_samples = audio->frame_size;
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      ok = av_frame_get_buffer(sound, 0) >= 0;
      auto* samples = reinterpret_cast<float*>(sound->data[0]);
      // The phase comes from the running sample number, not from the position in this frame, so
      // the 440 Hz tone continues without clicks across frames. Mono planar sound has just this
      // one plane.
      for (int s = 0; ok && s < sound->nb_samples; ++s)
        samples[s] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(samplesDone + s) / 48000.0));
      sound->pts = samplesDone;
      samplesDone += sound->nb_samples;
      ok = ok && encodeAndWrite(out, audio, audioStream, sound);
      av_frame_free(&sound);
    }
  }
  (void)totalSamples;
  av_frame_free(&frame);
  // Both encoders must be flushed before the trailer, or the packets they still hold would be
  // missing from the file.
  ok = ok && encodeAndWrite(out, video, videoStream, nullptr);
  if (audio) ok = ok && encodeAndWrite(out, audio, audioStream, nullptr);
  // The trailer writes the index that players need to find the packets of an MP4.
  ok = ok && av_write_trailer(out) >= 0;
  avcodec_free_context(&video);
  if (audio) avcodec_free_context(&audio);
  // Freeing the format context does not close the file it writes to, so that is done first.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

VNTestMedia::Playback VNTestMedia::play(const std::string& path) {
  Playback result;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return result;
  if (avformat_find_stream_info(in, nullptr) < 0) {
    avformat_close_input(&in);
    return result;
  }
  const int videoIndex = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audioIndex = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (videoIndex < 0) {
    avformat_close_input(&in);
    return result;
  }
  // Gives null when there is no such stream or its decoder does not open, since freeing the
  // context also resets the pointer.
  auto openDecoder = [&](int index) -> AVCodecContext* {
    if (index < 0) return nullptr;
    const AVCodec* codec = avcodec_find_decoder(in->streams[index]->codecpar->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, in->streams[index]->codecpar);
    // Tells the decoder in which units the packets' times are counted.
    c->pkt_timebase = in->streams[index]->time_base;
    if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
    return c;
  };
  AVCodecContext* video = openDecoder(videoIndex);
  AVCodecContext* audio = openDecoder(audioIndex);
  const AVStream* stream = in->streams[videoIndex];
  result.width = stream->codecpar->width;
  result.height = stream->codecpar->height;
  if (stream->avg_frame_rate.num > 0) result.frameRate = av_q2d(stream->avg_frame_rate);
  // True only if the sound track's decoder also opened, not merely because a track exists.
  result.hasAudio = audio != nullptr;

  int64_t firstPts = AV_NOPTS_VALUE, lastEnd = 0, videoBytes = 0, samples = 0;
  bool decodeFailed = false;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Takes every frame the decoder has ready and adds it to the totals. It runs after each packet
  // so that the decoder has room for the next, and once more after the flush.
  auto drain = [&](AVCodecContext* c, bool isVideo) {
    while (avcodec_receive_frame(c, frame) >= 0) {
      if (isVideo) {
        ++result.frames;
        const int64_t pts = frame->best_effort_timestamp;
        // Taking the smallest start and the largest end makes the duration independent of the
        // order frames arrive in and of a clip that does not start at 0.
        if (firstPts == AV_NOPTS_VALUE || pts < firstPts) firstPts = pts;
        // A frame without a duration counts as one tick, so a single picture still has a length
        // above zero.
        lastEnd = std::max(lastEnd, pts + std::max<int64_t>(frame->pkt_duration, 1));
      } else {
        // The count is per channel, so stereo does not double it.
        samples += frame->nb_samples;
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(in, packet) >= 0) {
    // Packets of streams other than the two chosen are read and dropped.
    if (packet->stream_index == videoIndex) {
      videoBytes += packet->size;
      if (avcodec_send_packet(video, packet) < 0) decodeFailed = true;
      drain(video, true);
    } else if (audio && packet->stream_index == audioIndex) {
      if (avcodec_send_packet(audio, packet) < 0) decodeFailed = true;
      drain(audio, false);
    }
    av_packet_unref(packet);
  }
  // An empty packet starts the flush: decoders hold frames back for reordering, and without this
  // the last ones would not be counted.
  avcodec_send_packet(video, nullptr);
  drain(video, true);
  if (audio) {
    avcodec_send_packet(audio, nullptr);
    drain(audio, false);
    result.audioDuration = static_cast<double>(samples) / audio->sample_rate;
  }
  // Ticks become seconds here: in a time base of 1/30, frames 0 to 29 end at tick 30, which gives
  // 1 second.
  result.duration = static_cast<double>(lastEnd - firstPts) * av_q2d(stream->time_base);
  // Bytes are compressed packet sizes, so 125000 of them over 1 second give 1000000 bits a second.
  if (result.duration > 0) result.videoBitRate = static_cast<double>(videoBytes) * 8 / result.duration;
  // A single packet refused by either decoder makes the playback fail, even if other frames were
  // decoded.
  result.ok = !decodeFailed && result.frames > 0;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&video);
  if (audio) avcodec_free_context(&audio);
  avformat_close_input(&in);
  return result;
}

bool VNTestMedia::writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries) {
  int code = 0;
  // An existing file at the path is treated as empty, so none of its entries carry over.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return false;
  for (const auto& entry : entries) {
    // libzip reads the content when the archive closes; `entries` outlives that.
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    // On success the archive takes over the source; on failure it still belongs to this function,
    // which must free it.
    const zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      // Drops the archive without writing, so the entries added so far do not reach the disk.
      zip_discard(archive);
      return false;
    }
    // Unix keeps a file's mode in the upper 16 bits of the external attributes: 0120777 is 0xA1FF,
    // stored as 0xA1FF0000. Naming Unix as the system is what makes readers take those bits as a
    // mode.
    if (entry.symlink)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  // The file is written only now, so problems with the disk or the path can first show here.
  return zip_close(archive) == 0;
}
