/*
 * Keeps one process-wide table of sound ids with their file paths, and a list of what was played.
 * Creating a sound checks its file and enters the path under a new id. Playing looks the id up and
 * appends to the list, and disposing takes the id out of the table. Each entry point works under
 * the same mutex, so calls from different threads see the table and list in step.
 */
#include "platform/media/AudioServices.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/media/AVMediaFormat.h"
#include "platform/media/AVURLAsset.h"

namespace {
struct Sounds {
  std::mutex mutex;
  std::map<SystemSoundID, std::string> made;  // guarded by mutex
  std::vector<std::string> played;            // guarded by mutex
  // Starts one above kSystemSoundID_Vibrate (4095), so the first sound made does not take the
  // vibration's id.
  SystemSoundID next = 4096;                  // guarded by mutex
};

Sounds& sounds() {
  static Sounds s;
  return s;
}

std::string pathOf(const std::string& url) { return url.rfind("file://", 0) == 0 ? url.substr(7) : url; }
}  // namespace

OSStatus AudioServicesCreateSystemSoundID(const std::string& inFileURL, SystemSoundID* outSystemSoundID) {
  const std::string path = pathOf(inFileURL);
  std::error_code ec;
  // The error_code overload makes a missing file count as "not regular" instead of throwing.
  if (!outSystemSoundID || !std::filesystem::is_regular_file(path, ec)) return kAudioServicesBadSpecifierSizeError;
  auto asset = AVURLAsset::URLAssetWithURL(path);
  if (!asset || asset->loadSynchronously() || asset->tracksWithMediaType(AVMediaTypeAudio).empty())
    return kAudioServicesBadSpecifierSizeError;
  // The lock is taken only now, so reading the file above does not hold up other threads' sounds.
  auto& s = sounds();
  std::lock_guard lock(s.mutex);
  *outSystemSoundID = s.next++;
  s.made[*outSystemSoundID] = path;
  return kAudioServicesNoError;
}

OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID inSystemSoundID) {
  auto& s = sounds();
  std::lock_guard lock(s.mutex);
  // erase gives the number of entries removed: 0, and so an error, for an id unknown or already
  // disposed of.
  return s.made.erase(inSystemSoundID) ? kAudioServicesNoError : kAudioServicesBadSpecifierSizeError;
}

void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID) {
  auto& s = sounds();
  std::lock_guard lock(s.mutex);
  if (inSystemSoundID == kSystemSoundID_Vibrate) {
    s.played.push_back("vibrate");
    return;
  }
  auto found = s.made.find(inSystemSoundID);
  if (found != s.made.end()) s.played.push_back(found->second);
}

std::vector<std::string> AudioServicesTEST_played() {
  auto& s = sounds();
  std::lock_guard lock(s.mutex);
  return s.played;
}

std::vector<SystemSoundID> AudioServicesTEST_liveSounds() {
  auto& s = sounds();
  std::lock_guard lock(s.mutex);
  std::vector<SystemSoundID> ids;
  for (const auto& [id, path] : s.made) ids.push_back(id);
  return ids;
}

void AudioServicesTEST_reset() {
  auto& s = sounds();
  std::lock_guard lock(s.mutex);
  // `next` keeps counting, so an id from before the reset does not come to name a new sound.
  s.made.clear();
  s.played.clear();
}
