// System sounds: made from a sound file, played, disposed of; 4095 vibrates.
#include "platform/media/AudioServices.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"

// Walks one sound through its life against the shared table, which is why it resets that state
// first. Two files that must be refused come before the good one, and the vibration is played
// between making the sound and playing it, so the final list checks order too.
TEST(AudioServicesTest, SoundsFromFilesPlayUntilDisposedAndVibrationNeedsNoFile) {
  AudioServicesTEST_reset();
  TempDir dir;
  const std::string wav = dir.file("beep.wav");
  ASSERT_TRUE(MediaFixtures::writeAudio(wav, 0.1));
  std::ofstream(dir.file("not-a-sound.caf")) << "text";
  // 7 marks the variable: it must survive both failed calls below.
  SystemSoundID id = 7;
  EXPECT_NE(AudioServicesCreateSystemSoundID("file://" + dir.file("missing.caf"), &id), kAudioServicesNoError);
  EXPECT_NE(AudioServicesCreateSystemSoundID(dir.file("not-a-sound.caf"), &id), kAudioServicesNoError);
  EXPECT_EQ(id, 7u);
  ASSERT_EQ(AudioServicesCreateSystemSoundID("file://" + wav, &id), kAudioServicesNoError);
  AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
  AudioServicesPlaySystemSound(id);
  EXPECT_EQ(AudioServicesTEST_liveSounds(), std::vector<SystemSoundID>{id});
  EXPECT_EQ(AudioServicesDisposeSystemSoundID(id), kAudioServicesNoError);
  AudioServicesPlaySystemSound(id);  // gone: nothing plays
  EXPECT_EQ(AudioServicesTEST_played(), (std::vector<std::string>{"vibrate", wav}));
  EXPECT_TRUE(AudioServicesTEST_liveSounds().empty());
}
