#include "platform/device/SimulatedMusicLibrary.h"

SimulatedMusicLibrary& SimulatedMusicLibrary::current() {
  static SimulatedMusicLibrary library;
  return library;
}

void SimulatedMusicLibrary::addSong(SimulatedSong song) {
  std::lock_guard lock(mutex_);
  songs_.push_back(std::move(song));
}

std::vector<SimulatedSong> SimulatedMusicLibrary::songs() const {
  std::lock_guard lock(mutex_);
  return songs_;
}

void SimulatedMusicLibrary::setPickedTitles(std::vector<std::string> titles) {
  std::lock_guard lock(mutex_);
  picked_ = std::move(titles);
  cancels_ = false;
}

void SimulatedMusicLibrary::setCancels() {
  std::lock_guard lock(mutex_);
  picked_.clear();
  cancels_ = true;
}

bool SimulatedMusicLibrary::cancels() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

std::vector<SimulatedSong> SimulatedMusicLibrary::pickedSongs() const {
  std::lock_guard lock(mutex_);
  std::vector<SimulatedSong> out;
  for (const auto& title : picked_)
    for (const auto& song : songs_)
      if (song.title == title) {
        out.push_back(song);
        break;
      }
  return out;
}

int SimulatedMusicLibrary::pickersShown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void SimulatedMusicLibrary::notePickerShown() {
  std::lock_guard lock(mutex_);
  ++shown_;
}

void SimulatedMusicLibrary::reset() {
  std::lock_guard lock(mutex_);
  songs_.clear();
  picked_.clear();
  cancels_ = true;
  shown_ = 0;
}
