#pragma once
// The video editor's added sound: an audio file laid on a new track of a composition from
// time zero, repeated until it fills a given length and cut to end exactly there. The
// player and the export session lay their audio files the same way. Any thread that owns
// the composition.
#include <memory>
#include <string>

#include "platform/media/CMTime.h"

class AVMutableComposition;
class AVMutableCompositionTrack;

// The new track, or null when the file has no sound to lay: not readable, without an audio
// track, of zero length, or a length that is not above zero. A zero-length file would
// loop forever, so it counts as a file without sound.
std::shared_ptr<AVMutableCompositionTrack> HXInsertLoopedAudio(AVMutableComposition& composition,
                                                              const std::string& url, const CMTime& length);
