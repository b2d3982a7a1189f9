#pragma once
// The phone's cameras and the user in front of them: which cameras it has (back with a torch,
// front without, at the start) and what each can take (photos, videos); pictures queued per
// camera position that tests and the host step one at a time to the capture sessions watching
// that camera; the camera permission and the user's answer to its prompt; and what the user
// does on the system's camera screen (takes a photo from a picture file, records a movie file,
// stops, cancels). Any thread, except that the camera screen's listening and the user's
// actions are main-thread only; watchers and the listener are called outside the lock.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class CameraPosition { Back, Front };

// One picture: an encoded image file's bytes (PNG, JPEG, ...), or pixels already in the
// camera's format, four bytes a pixel, blue first.
struct CameraPicture {
  std::vector<uint8_t> encoded;
  int width = 0, height = 0, bytesPerRow = 0;
  std::vector<uint8_t> bgra;
};

// What one camera can take.
struct CameraLens {
  bool photo = true;
  bool video = true;
};

// The camera permission, in the platform's order of its states.
enum class CameraPermission { NotDetermined, Restricted, Denied, Authorized };

// One thing the user does on the camera screen.
struct CameraAction {
  enum class Kind { Photo, Record, Stop, Cancel };
  Kind kind = Kind::Cancel;
  std::string path;  // the picture a photo shows, or the movie a recording gives
};

class SimulatedCameras {
 public:
  using Watcher = std::function<void(const CameraPicture&)>;
  // The camera screen takes the action, or refuses it (a photo on a video screen...).
  using Listener = std::function<bool(const CameraAction&)>;

  static SimulatedCameras& current();

  bool present(CameraPosition position) const;
  void setPresent(CameraPosition position, bool present);
  bool hasTorch(CameraPosition position) const;
  // What the camera takes; nothing when the phone does not have it.
  std::optional<CameraLens> lens(CameraPosition position) const;
  void setLens(CameraPosition position, CameraLens lens);

  void queue(CameraPosition position, CameraPicture picture);
  size_t queued(CameraPosition position) const;
  // Hands the next picture of that camera to its watchers; false when none was queued.
  // A picture no one watches is gone all the same, as a camera's frame is.
  bool step(CameraPosition position);

  int watch(CameraPosition position, Watcher watcher);
  void unwatch(int token);

  CameraPermission permission() const;
  void setPermission(CameraPermission permission);
  // The user's answer when the system asks (granting, until told otherwise); asking records
  // it as the state.
  bool promptAnswer() const;
  void setPromptAnswer(bool granted);
  int promptsShown() const;
  bool askUser();

  // The user acts: the listening screen takes it at once (answering whether it could), or it
  // waits for the next screen (answering true).
  bool act(const CameraAction& action);
  // A camera screen on display listens (one at a time) and gets what waited for it on the
  // next main-queue turn; stopListening with its token when it goes.
  int listen(Listener listener);
  void stopListening(int token);
  size_t waitingActions() const { return waiting_.size(); }

  // Both cameras present taking both, nothing queued or waiting, no watchers or listener,
  // nothing asked, the user would grant.
  void reset();

 private:
  struct Camera {
    bool present = true;
    CameraLens lens;
    std::deque<CameraPicture> pictures;
  };
  mutable std::mutex mutex_;
  std::map<CameraPosition, Camera> cameras_{{CameraPosition::Back, {}}, {CameraPosition::Front, {}}};  // guarded by mutex_
  std::map<int, std::pair<CameraPosition, Watcher>> watchers_;  // guarded by mutex_
  int nextToken_ = 1;                                            // guarded by mutex_
  CameraPermission permission_ = CameraPermission::NotDetermined;  // guarded by mutex_
  bool promptAnswer_ = true;                                       // guarded by mutex_
  int promptsShown_ = 0;                                           // guarded by mutex_

  // main thread
  std::deque<CameraAction> waiting_;
  Listener listener_;
  int listenerToken_ = 0;
};
