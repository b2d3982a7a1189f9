#pragma once
// The simulated phone's cameras and the user in front of them: which cameras the phone has
// and what each can take (photos, videos), the camera permission and the user's answer to
// its prompt, and what the user does on the camera screen: takes a photo (a picture file,
// EXIF orientation and all), records a movie (a movie file), stops the recording, cancels.
// The camera screen on display listens for the user; what the user does while no screen
// listens waits for the next one, in order. Main thread only, except the permission reads
// and writes, which any thread may make.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/device/PermissionPrompt.h"

// What one camera can take.
struct CameraLens {
  bool photo = true;
  bool video = true;
};

// One thing the user does on the camera screen.
struct CameraAction {
  enum class Kind { Photo, Record, Stop, Cancel };
  Kind kind = Kind::Cancel;
  std::string path;  // the picture a photo shows, or the movie a recording gives
};

class Camera {
 public:
  // The camera permission as the platform numbers its states.
  enum class Permission { NotDetermined, Restricted, Denied, Authorized };
  // A camera screen takes the action, or refuses it (a photo on a video screen...).
  using Listener = std::function<bool(const CameraAction&)>;
  static constexpr int64_t kRear = 0, kFront = 1;

  static Camera& current();

  Permission permission() const { return permission_.state(); }
  void setPermission(Permission permission) { permission_.setState(permission); }
  // The user's answer when the system asks; asking records it as the state.
  bool promptAnswer() const { return permission_.answer(); }
  void setPromptAnswer(bool granted) { permission_.setAnswer(granted); }
  int promptsShown() const { return permission_.shown(); }
  bool askUser() { return permission_.ask(); }

  // The camera at `device` (kRear, kFront), when the phone has it.
  std::optional<CameraLens> lens(int64_t device) const;
  // The phone's cameras from now on; those left out are missing.
  void setLenses(std::map<int64_t, CameraLens> lenses);

  // The user acts: the listening screen takes it at once (answering whether it could), or it
  // waits for the next screen (answering true).
  bool act(const CameraAction& action);
  // A camera screen on display listens (one at a time) and gets what waited for it on the
  // next main-queue turn; stopListening with its token when it goes.
  int listen(Listener listener);
  void stopListening(int token);
  bool hasListener() const { return listener_ != nullptr; }
  size_t waitingActions() const { return waiting_.size(); }

  // A new phone: both cameras taking both, nothing asked, the user would grant, nothing waits.
  void reset();

 private:
  PermissionPrompt<Permission> permission_{Permission::NotDetermined, Permission::Authorized, Permission::Denied};
  std::map<int64_t, CameraLens> lenses_ = {{kRear, {}}, {kFront, {}}};  // main thread
  std::deque<CameraAction> waiting_;                   // main thread
  Listener listener_;                                  // main thread
  int listenerToken_ = 0;                              // main thread
};
