#pragma once
// Test fixtures that media and archive tests make for themselves: pictures written with
// libvips, short clips written with FFmpeg's libraries (and a full decode to check a clip
// plays), and zip archives written entry by entry with libzip. Blocking; any thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VNTestMedia {
 public:
  // A colourful picture; "png", "jpg", "gif" or "heic" by `format`. JPEGs can carry an orientation tag.
  static bool writePicture(const std::string& path, int width, int height, const std::string& format,
                           int orientation = 1, bool alpha = false);
  // A black picture's bytes: PNG for "png", else JPEG, tagged with `orientation` when not 0.
  static std::vector<uint8_t> blackPicture(int width, int height, const std::string& format, int orientation = 0);
  // 8-bit RGBA rows as a JPEG at full quality without chroma subsampling (alpha dropped),
  // tagged with `orientation`.
  static std::vector<uint8_t> jpegOfPixels(const std::vector<uint8_t>& rgba, int width, int height, int orientation);

  // What the image library reads from a GIF: each frame's top-left RGB and its delay in
  // milliseconds, in frame order.
  struct GIFFrames {
    std::vector<std::array<int, 3>> firstPixels;
    std::vector<int> delays;
  };
  static GIFFrames readGIF(const std::vector<uint8_t>& gif);
  // Frames of 8-bit RGBA (`rgba` holds them one below the other) as a looping GIF written by
  // the image library, each frame with its delay in milliseconds; empty when it fails.
  static std::vector<uint8_t> gifOfFrames(const std::vector<uint8_t>& rgba, int width, int height,
                                          const std::vector<int>& delaysMilliseconds);
  // `frames` frames of 8-bit RGBA (`rgba` holds them one below the other) as one image in the
  // library's own format (".v"), with its page height and each frame's delay, for its tools.
  static bool writeFramesForTools(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                                  int frames, int delayMilliseconds);

  // An MP4 clip of moving noise (MPEG-4 video, AAC tone when `withAudio`).
  static bool writeClip(const std::string& path, int width, int height, int framesPerSecond, int frames,
                        bool withAudio);

  struct Playback {
    bool ok = false;
    int width = 0, height = 0;
    int64_t frames = 0;          // video frames decoded
    double frameRate = 0;        // the stream's average
    double duration = 0;         // first frame to the end of the last, seconds
    double videoBitRate = 0;     // video packet bytes over the duration
    bool hasAudio = false;
    double audioDuration = 0;    // decoded samples over the sample rate
  };
  // Decodes every frame of the file.
  static Playback play(const std::string& path);

  struct ArchiveEntry {
    std::string name;  // stored as given, "../x" included
    std::string content;
    bool symlink = false;  // marked as a symbolic link whose target is the content
  };
  static bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries);
};
