#pragma once
// AAC-LC in an ADTS file, encoded with FFmpeg as blocks arrive. One thread at a time.
#include "platform/media/RecordingFileWriter.h"

class AACFileWriter : public RecordingFileWriter {
 public:
  static std::unique_ptr<AACFileWriter> open(const std::string& path, int sampleRate, int channels);
  ~AACFileWriter() override;

  bool write(const int16_t* samples, size_t frames) override;
  bool finish() override;

 private:
  struct Impl;
  explicit AACFileWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
