#pragma once
// One recording of the audio plugin, from a successful start to its answer. Main thread,
// except the MP3 encoder, which is shared with the conversion's global queue.
#include <memory>
#include <string>

class Mp3RecordingEncoder;
class NSObject;
class VNZeliRecordProtocol;

struct ZPAudioRecording {
  std::string format;      // "wav", "aac", "mp3" or "amr"
  std::shared_ptr<NSObject> Recorder;  // the recording module object
  VNZeliRecordProtocol* module = nullptr;  // the same object, as the protocol
  std::string a;           // callback id of the record call
  std::string b;           // target path: the file the page gets
  std::string c;           // path being recorded
  bool d = false;          // AMR: converted at stop
  std::string e;           // recorder id
  double sampleRate = 8000;
  int64_t channels = 1;
  bool stopping = false;   // a stop is converting it
  std::shared_ptr<Mp3RecordingEncoder> mp3;
};
