/*
 * Checks the turn-taking between lanes: took() records how far a lane has read, turnFor() says
 * whether it may read on and keeps the callback of one that must wait, and progress, finish() or
 * stop() runs the kept callbacks.
 */
#include "platform/media/MediaInterleaving.h"

#include <gtest/gtest.h>

using Turn = MediaInterleaving::Turn;

TEST(MediaInterleavingTest, AnInputAheadWaitsUntilTheOtherCatchesUpOrFinishes) {
  MediaInterleaving lanes(1.0);
  const size_t sound = lanes.addLane(), video = lanes.addLane();
  int wakes = 0;
  lanes.took(sound, 5);
  EXPECT_TRUE(lanes.mayTake(sound));  // the video has not started: it holds nobody back
  lanes.took(video, 0);
  EXPECT_FALSE(lanes.mayTake(sound));
  EXPECT_TRUE(lanes.mayTake(video));  // the one behind always may
  EXPECT_EQ(lanes.turnFor(sound, [&] { ++wakes; }), Turn::Later);
  // The window is 1, so at 3.9 the sound at 5 is still 1.1 ahead and stays asleep; at 4 the gap is
  // exactly 1.
  lanes.took(video, 3.9);
  EXPECT_EQ(wakes, 0);
  lanes.took(video, 4);  // a window behind, ends included
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(lanes.mayTake(sound));
  EXPECT_EQ(lanes.turnFor(sound, [&] { ++wakes; }), Turn::Now);

  lanes.took(sound, 9);
  EXPECT_EQ(lanes.turnFor(sound, [&] { ++wakes; }), Turn::Later);
  lanes.took(video, 2);  // an earlier sample does not move the video back
  lanes.finish(video);
  // One wake from each Later; the callback handed over with Turn::Now never ran.
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(lanes.mayTake(sound));
  lanes.finish(sound);
  EXPECT_EQ(lanes.turnFor(sound, [&] { ++wakes; }), Turn::Never);
}

TEST(MediaInterleavingTest, StoppingWakesEveryWaitingInputForItsLastTurn) {
  MediaInterleaving lanes(0.5);
  const size_t a = lanes.addLane(), b = lanes.addLane(), c = lanes.addLane();
  lanes.took(a, 0), lanes.took(b, 2), lanes.took(c, 3);
  int wakes = 0;
  // Both are more than 0.5 ahead of the lane at 0.
  EXPECT_EQ(lanes.turnFor(b, [&] { ++wakes; }), Turn::Later);
  EXPECT_EQ(lanes.turnFor(c, [&] { ++wakes; }), Turn::Later);
  lanes.stop();
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(lanes.turnFor(b, [&] { ++wakes; }), Turn::Never);
  EXPECT_EQ(wakes, 2);
}
