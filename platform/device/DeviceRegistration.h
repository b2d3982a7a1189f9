#pragma once
// Registers the host lines the simulated phone serves: the microphone, picked documents, the
// motion and proximity sensors, the cameras, the phone's location and the messaging app. The
// app calls it once before the host starts.
class HostLineRegistry;

void registerDeviceHostLines(HostLineRegistry& lines);
