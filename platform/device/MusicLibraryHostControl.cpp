/*
 * Turns one host line into a change of the simulated music library. It looks for cancel, add and
 * pick in that order and acts on the first it finds, so one line does one thing. Lists are fully
 * checked and gathered before the library is touched, so an error changes nothing.
 */
#include "platform/device/MusicLibraryHostControl.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/SimulatedMusicLibrary.h"

namespace {
const char* kMusicUsage = "\"music\" takes {\"add\": [{\"title\": ..., \"url\": ...}]}, {\"pick\": [titles]} or {\"cancel\": true}";
}  // namespace

HostLineAnswer MusicLibraryHostControl::serve(const nlohmann::json& line) {
  const auto& music = line["music"];
  if (!music.is_object()) return hostLineError(kMusicUsage);
  auto& library = SimulatedMusicLibrary::current();
  // Only a true cancel counts; {"cancel": false} alone falls through to the usage error at the
  // end.
  if (auto cancel = music.find("cancel"); cancel != music.end() && cancel->is_boolean() && cancel->get<bool>()) {
    library.setCancels();
    return {};
  }
  if (auto add = music.find("add"); add != music.end()) {
    if (!add->is_array()) return hostLineError(kMusicUsage);
    std::vector<SimulatedSong> songs;
    for (const auto& entry : *add) {
      // find() is meant for objects, so any other entry gets end() as a placeholder and the next
      // line refuses it before title is read.
      auto title = entry.is_object() ? entry.find("title") : entry.end();
      if (!entry.is_object() || title == entry.end() || !title->is_string()) return hostLineError("\"music\" songs need a \"title\" text");
      SimulatedSong song{title->get<std::string>(), std::nullopt};
      if (auto url = entry.find("url"); url != entry.end()) {
        if (!url->is_string()) return hostLineError("\"music\" song urls are texts");
        song.assetURL = url->get<std::string>();
      }
      songs.push_back(std::move(song));
    }
    for (auto& song : songs) library.addSong(std::move(song));  // all or none
    return {};
  }
  if (auto pick = music.find("pick"); pick != music.end()) {
    if (!pick->is_array()) return hostLineError(kMusicUsage);
    std::vector<std::string> titles;
    for (const auto& title : *pick) {
      if (!title.is_string()) return hostLineError("\"music\" picks are titles");
      titles.push_back(title.get<std::string>());
    }
    library.setPickedTitles(std::move(titles));
    return {};
  }
  return hostLineError(kMusicUsage);
}
