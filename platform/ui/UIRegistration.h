#pragma once
// Registers the host lines the UI layer serves: the user's touches, typing, turning of the
// phone and snapshots. The app calls it once before the host starts.
class HostLineRegistry;

void registerUIHostLines(HostLineRegistry& lines);
