#pragma once
// Linear 16-bit little-endian PCM in a WAV (44-byte header) or a CAF file (header padded so
// the samples start at byte 4096). Sizes are written at finish. One thread at a time.
#include <cstdio>

#include "platform/media/RecordingFileWriter.h"

class PCMFileWriter : public RecordingFileWriter {
 public:
  static constexpr long kCAFDataOffset = 4096;
  static std::unique_ptr<PCMFileWriter> open(bool caf, const std::string& path, int sampleRate, int channels);
  ~PCMFileWriter() override;

  bool write(const int16_t* samples, size_t frames) override;
  bool finish() override;

 private:
  PCMFileWriter(std::FILE* file, bool caf, int sampleRate, int channels);
  bool writeHeader();

  std::FILE* file_;
  const bool caf_;
  const int sampleRate_, channels_;
  uint64_t dataBytes_ = 0;
  bool failed_ = false;
};
