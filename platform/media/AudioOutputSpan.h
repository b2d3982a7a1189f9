#pragma once
// What a player sent to the sound output over a stretch of its item: the item's time it
// played from and to, at what rate, muted or not, and each audio track's volume at the
// start (the player's volume times the mix's; 0 while muted). Tests read these as what
// was heard. Plain value.
#include <cstdint>
#include <map>

struct AudioOutputSpan {
  double from = 0, to = 0;  // seconds into the item
  double rate = 0;
  bool muted = false;
  std::map<int64_t, float> trackVolumes;  // by track id
};
