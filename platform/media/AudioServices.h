#pragma once
// System sounds: a short sound made from a file under an id, played and disposed of; the id
// 4095 (kSystemSoundID_Vibrate) vibrates the phone. What was played is recorded in order for
// tests and the host's audio-device line ("vibrate", or the sound's file path), and so are the
// ids still made. Any thread.
#include <cstdint>
#include <string>
#include <vector>

using SystemSoundID = uint32_t;
using OSStatus = int32_t;

inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;
inline constexpr OSStatus kAudioServicesNoError = 0;
inline constexpr OSStatus kAudioServicesBadSpecifierSizeError = -66681;

// Makes a sound from an audio file ("file://" URL or path); the file must be one the media
// layer can read as audio. On failure `outSystemSoundID` is left alone.
OSStatus AudioServicesCreateSystemSoundID(const std::string& inFileURL, SystemSoundID* outSystemSoundID);
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID inSystemSoundID);
void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID);

// Tests: what was played, the ids made and not disposed, and a fresh start.
std::vector<std::string> AudioServicesTEST_played();
std::vector<SystemSoundID> AudioServicesTEST_liveSounds();
void AudioServicesTEST_reset();
