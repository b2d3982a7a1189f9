#pragma once
// The AMR and WAV file codec under VoiceConverter: plain functions over C file streams that
// find a WAV file's samples, write AMR-NB files ("#!AMR\n" then frames) and decode them back
// to 8 kHz mono WAV files. Frames go one at a time through fixed buffers. Any thread; no
// shared state.
#include <cstdint>
#include <cstdio>

struct AmrFileCodec {
  static constexpr int kFrameSamples = 160;     // 20 ms at 8000 samples per second
  static constexpr int kMaxFrameBytes = 32;     // mode 7, header byte included
  static constexpr int kWavHeaderBytes = 48;
  static constexpr char kMagic[] = "#!AMR\n";   // 6 bytes

  // Frame length in bytes, header byte included, of the frame whose header is `header`.
  static int frameLengthForHeader(uint8_t header);

  // Moves `file` to the first sample of its "data" chunk; false when the file is not RIFF
  // or the chunk scan reaches the end of the file first.
  static bool skipToPCMAudioData(std::FILE* file);
  // One frame of 160 samples; the count read, or 0 when fewer than 160 were left.
  static int readPCMFrame(int16_t* speech, std::FILE* file, int channels, int bitsPerSample);
  // The number of frames written, or -1 when a file cannot be opened or has no samples.
  static int encodeWAVEFileToAMRFile(const char* wavPath, const char* amrPath, int channels, int bitsPerSample);

  // The 48-byte header of a WAV holding `frames` frames, at the stream's position.
  static void writeWAVEHeader(std::FILE* file, int frames);
  // Reads a whole frame (header byte first); false at the end of the stream.
  static bool readAMRFrameFirst(std::FILE* file, uint8_t* frame, int* frameLength, uint8_t* header);
  // Passes over bytes up to the next `header` byte and reads that frame whole; false at the
  // end of the stream.
  static bool readAMRFrame(std::FILE* file, uint8_t* frame, int frameLength, uint8_t header);
  // The number of frames written, or 0 when the AMR file cannot be read, lacks the magic or
  // holds no whole frame.
  static int decodeAMRFileToWAVEFile(const char* amrPath, const char* wavPath);
};
