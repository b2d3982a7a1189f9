#pragma once
// The phone's music library as the simulated user sees it in the system's music picker:
// songs with a title and an asset URL (none for a song that cannot be exported, such as a
// protected one), and what the user does when the next picker shows: pick some songs by
// title, in pick order (a title may come twice), or cancel. Tests and the host set both
// before a picker shows; the picker reads the answer when it appears. Any thread.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct SimulatedSong {
  std::string title;
  std::optional<std::string> assetURL;
};

class SimulatedMusicLibrary {
 public:
  static SimulatedMusicLibrary& current();

  void addSong(SimulatedSong song);
  std::vector<SimulatedSong> songs() const;
  // The next picker answers the library's songs of these titles in this order (a title not
  // in the library picks nothing); it does not cancel.
  void setPickedTitles(std::vector<std::string> titles);
  // The next picker is cancelled.
  void setCancels();
  bool cancels() const;
  // The songs of the picked titles, in pick order.
  std::vector<SimulatedSong> pickedSongs() const;
  int pickersShown() const;
  void notePickerShown();
  // No songs, no pick (an untouched picker is cancelled), nothing shown.
  void reset();

 private:
  mutable std::mutex mutex_;
  std::vector<SimulatedSong> songs_;   // guarded by mutex_
  std::vector<std::string> picked_;    // guarded by mutex_
  bool cancels_ = true;                // guarded by mutex_
  int shown_ = 0;                      // guarded by mutex_
};
