#pragma once
// The simulated microphone: tests and the host feed it sound (tones or a WAV file's
// samples), and the recorders that listen get each block as it is fed. Also the record
// permission and what the user answers when asked. Any thread may feed or set; listeners
// are called on the feeding thread, outside the lock.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct MicrophoneBlock {
  std::vector<int16_t> samples;  // interleaved
  int sampleRate = 48000;
  int channels = 1;
};

class Microphone {
 public:
  enum class Permission { NotDetermined, Denied, Authorized };
  using Listener = std::function<void(const MicrophoneBlock&)>;

  static Microphone& current();

  Permission permission() const;
  void setPermission(Permission permission);
  // The user's answer when the system asks (granted or not); asking records it as the state.
  bool promptAnswer() const;
  void setPromptAnswer(bool granted);
  int promptsShown() const;
  bool askUser();

  int addListener(Listener listener);
  void removeListener(int token);

  void feed(const MicrophoneBlock& block);
  // A sine tone of `seconds` at `hz`; amplitude 0..1 of full scale.
  void feedTone(double hz, double seconds, int sampleRate = 48000, int channels = 1, double amplitude = 0.5);
  // The samples of a 16-bit PCM WAV file; false when it is not one.
  bool feedWAVFile(const std::string& path);

  // No listeners, nothing asked, permission not determined, the user would grant.
  void reset();

 private:
  mutable std::mutex mutex_;
  Permission permission_ = Permission::NotDetermined;  // guarded by mutex_
  bool promptAnswer_ = true;                           // guarded by mutex_
  int promptsShown_ = 0;                               // guarded by mutex_
  int nextToken_ = 1;                                  // guarded by mutex_
  std::map<int, Listener> listeners_;                  // guarded by mutex_
};
