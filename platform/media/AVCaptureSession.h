#pragma once
// A capture session: one camera input feeding its outputs while it runs. The simulated
// camera's pictures (platform/device) arrive as frames when a test or the host steps them;
// a session hands them to its video data outputs as the camera's sensor gives them, a quarter
// turn to the left of the picture as seen with the phone held upright. Any thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/SimulatedCameras.h"
#include "platform/runtime/NSObject.h"

class AVCaptureDeviceInput;
class AVCaptureVideoDataOutput;

inline constexpr const char* AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

class AVCaptureSession : public NSObject {
 public:
  ~AVCaptureSession() override;

  void beginConfiguration() {}
  void commitConfiguration() {}
  std::string sessionPreset() const;
  void setSessionPreset(std::string preset);

  // One input at a time.
  bool canAddInput(const std::shared_ptr<AVCaptureDeviceInput>& input) const;
  void addInput(std::shared_ptr<AVCaptureDeviceInput> input);
  void removeInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
  std::vector<std::shared_ptr<AVCaptureDeviceInput>> inputs() const;
  bool canAddOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) const;
  void addOutput(std::shared_ptr<AVCaptureVideoDataOutput> output);
  void removeOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output);
  std::vector<std::shared_ptr<AVCaptureVideoDataOutput>> outputs() const;

  void startRunning();
  void stopRunning();
  bool isRunning() const;

 private:
  void watchInput();  // with mutex_ held
  void unwatch();     // with mutex_ held
  void frameArrived(const CameraPicture& picture);

  mutable std::mutex mutex_;
  std::string preset_ = AVCaptureSessionPresetHigh;              // guarded by mutex_
  std::shared_ptr<AVCaptureDeviceInput> input_;                  // guarded by mutex_
  std::vector<std::shared_ptr<AVCaptureVideoDataOutput>> outputs_;  // guarded by mutex_
  bool running_ = false;                                         // guarded by mutex_
  int watchToken_ = 0;                                           // guarded by mutex_
};
