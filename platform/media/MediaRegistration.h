#pragma once
// Registers the host lines the media layer serves: the audio device (lock screen,
// interruptions, routes). The app calls it once before the host starts.
class HostLineRegistry;

void registerMediaHostLines(HostLineRegistry& lines);
