#pragma once
// The zip feature: zips files and folders, unzips archives, and recompresses pictures and
// videos for pages. The core calls the actions on the main thread. Zipping works and
// answers there; unzipping works on the core's background queue and answers on the main
// thread; pictures are worked and answered on a global queue; videos are answered from the
// compressor's completion. Work in flight holds the plugin weakly.
#include <cstdint>
#include <string>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
class ZPZCompressImgOptions;

class ZPZip : public ZPPlugin {
 public:
  void compress(const ZPMethod& command);
  void decompress(const ZPMethod& command);
  void compressImage(const ZPMethod& command);
  void compressVideo(const ZPMethod& command);

  // Codes answered to pages.
  enum : int64_t {
    kPathMissing = -1,
    kSourceMissing = -4,
    kTargetExists = 1,
    kWorkFailed = 3,
    kUnzipFailed = 4,
    kNotWritable = 5,  // also a source pages may not read
    kClipOutside = 9,
    kWriteFailed = -5,
    kPictureFailed = -99,
  };

 private:
  // The picture work after the format check; answers the code of a failure, or 0 after
  // answering success.
  int64_t compressImageNow(const std::string& callbackId, ZPZCompressImgOptions& options);
  std::string pageBaseUrl() const;
};

void registerZPZip(ClassTable& table);
