#pragma once
// Our recording module: records the simulated microphone (platform/device Microphone) into
// a file by the settings dictionary: linear PCM in a WAV or, for a ".caf" path, a CAF file,
// or AAC. The sound is converted to the asked rate and channel count as it arrives.
// Main thread; the microphone may feed from any thread. Owned by whoever made it by name.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/media/RecordingFileWriter.h"
#include "platform/media/VNZeliRecordProtocol.h"
#include "platform/runtime/NSObject.h"

class ClassTable;
struct MicrophoneBlock;

class ZPRecord : public NSObject, public VNZeliRecordProtocol {
 public:
  ~ZPRecord() override;

  std::string getAuthorizationStatus() override;
  void requestPermission(std::function<void(bool)> block) override;
  void createWithUrl(const std::string& url, const nlohmann::json& settings, std::optional<NSError>* error) override;
  bool prepareToStart() override;
  bool start() override;
  void pause() override;
  void stop() override;
  bool isRecording() override;

  // The module's class operations: category 1 is play-and-record.
  static bool setCategory(int64_t category);
  static bool setCategoryWithOptions(int64_t category, int64_t options);

 private:
  void append(const MicrophoneBlock& block);

  std::mutex mutex_;
  std::string path_;                             // guarded by mutex_
  RecordingFileWriter::Kind kind_ = RecordingFileWriter::Kind::WAV;  // guarded by mutex_
  int sampleRate_ = 8000, channels_ = 1;         // guarded by mutex_
  std::unique_ptr<RecordingFileWriter> writer_;  // guarded by mutex_
  bool recording_ = false;                       // guarded by mutex_
  double phase_ = 0;                             // guarded by mutex_: resampling position
  std::vector<int16_t> last_;                    // guarded by mutex_: the previous input frame
  int listener_ = 0;                             // main thread
};

// Registers the class "ZPRecord" and its class operations.
void registerZPRecord(ClassTable& table);
