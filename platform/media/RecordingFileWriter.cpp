/*
 * Picks the writer for a recording: AAC has its own, while WAV and CAF share the PCM one.
 */
#include "platform/media/RecordingFileWriter.h"

#include "platform/media/AACFileWriter.h"
#include "platform/media/PCMFileWriter.h"

std::unique_ptr<RecordingFileWriter> RecordingFileWriter::create(Kind kind, const std::string& path, int sampleRate,
                                                                 int channels) {
  // Only mono or stereo at a positive rate gets through.
  if (sampleRate <= 0 || channels < 1 || channels > 2) return nullptr;
  if (kind == Kind::AAC) return AACFileWriter::open(path, sampleRate, channels);
  return PCMFileWriter::open(kind == Kind::CAF, path, sampleRate, channels);
}
