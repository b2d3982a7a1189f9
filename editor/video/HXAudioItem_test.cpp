/*
 * Checks that an item counts as the video's own sound only while it has the default title and no
 * file, changing one condition at a time.
 */
#include "editor/video/HXAudioItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"

TEST(HXAudioItemTest, TheOwnSoundIsTheDefaultTitleWithoutAFile) {
  VNLocalizable::load({{"user", {{"_HXME_defaultAudioItem_name", "Original sound"}}}});
  auto own = HXAudioItem::defaultAudioItem();
  EXPECT_EQ(own->title(), "Original sound");
  EXPECT_EQ(own->url(), std::nullopt);
  EXPECT_TRUE(own->isEnable());
  EXPECT_TRUE(own->isOriginal());

  HXAudioItem song;
  song.setTitle("Original sound");
  song.setUrl("file:///music/a.m4a");
  EXPECT_FALSE(song.isOriginal());  // the default title with a file is a song
  song.setUrl(std::nullopt);
  EXPECT_TRUE(song.isOriginal());
  song.setTitle("Other");
  EXPECT_FALSE(song.isOriginal());
  // The loaded strings are global, so they are emptied again for the tests that follow.
  VNLocalizable::load(nlohmann::json::object());
}
