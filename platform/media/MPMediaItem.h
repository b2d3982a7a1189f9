#pragma once
// One song of the music library as the music picker hands it over: its title and its asset
// URL, which a song that cannot be exported (a protected one) does not have.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MPMediaItem {
  std::string title;
  std::optional<std::string> assetURL;
};

// MPMediaItemCollection: the songs of one pick, in pick order.
struct MPMediaItemCollection {
  std::vector<MPMediaItem> items;
};

// MPMediaType: the kinds of media a picker offers.
enum MPMediaType : uint64_t { MPMediaTypeMusic = 1 << 0, MPMediaTypePodcast = 1 << 1, MPMediaTypeAudioBook = 1 << 2,
                              MPMediaTypeAnyAudio = 0x00ff };
