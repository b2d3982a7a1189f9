// The photo library through the app binary: the library line fills, changes and lists the
// phone's library, and a camera capture hands its crop fields to the picker's manager.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "plugins/media/picker/LibraryHostLine.h"

using json = nlohmann::json;

namespace {
class PhotoLibraryHostTest : public ::testing::Test {
 protected:
  // The host app runs in `sandbox`; `media` holds the source files, kept apart so the test can
  // tell a copy from its source.
  TempDir sandbox, media;
};

TEST_F(PhotoLibraryHostTest, FillChangeAndListTheLibrary) {
  ASSERT_TRUE(VNTestMedia::writePicture(media.file("IMG_0001.jpg"), 64, 48, "jpg", 6));
  ASSERT_TRUE(VNTestMedia::writePicture(media.file("IMG_0002.HEIC"), 20, 10, "heic"));
  VideoFixture clip;
  ASSERT_TRUE(MediaFixtures::writeVideo(media.file("IMG_0003.MOV"), clip));
  // Each of these six lines gets one reply, in order, so lines[i] answers the i-th request.
  auto lines = runHostJSON(sandbox.path(), {
      library({{"permission", "authorized"}, {"folder", {{"title", "Years"}}}}),
      library({{"add", {{"file", media.file("IMG_0001.jpg")}, {"albums", {"Trips"}}, {"created", "2024-06-01T09:30:00Z"}}}}),
      library({{"add", {{"file", media.file("IMG_0002.HEIC")}, {"cloud", true}}}}),
      library({{"add", {{"file", media.file("IMG_0003.MOV")}, {"name", "clip.MOV"}}}}),
      library({{"album", {{"title", "2024"}, {"folder", "Years"}}}}),
      library({{"list", true}}),
  });
  ASSERT_EQ(lines.size(), 6u);
  // "added" is the new asset's identifier, by which the list and the albums below refer to it.
  const std::string photo = lines[1]["library"]["added"], heic = lines[2]["library"]["added"],
                    movie = lines[3]["library"]["added"];
  EXPECT_TRUE(lines[0]["library"].contains("folder"));
  const auto& listed = lines[5]["library"];
  EXPECT_EQ(listed["permission"], "authorized");
  ASSERT_EQ(listed["assets"].size(), 3u);
  const auto& first = listed["assets"][0];  // the oldest first
  EXPECT_EQ(first["id"], photo);
  EXPECT_EQ(first["created"], "2024-06-01T09:30:00Z");
  EXPECT_EQ(first["pixelWidth"], 48);  // shown turned by its EXIF orientation
  EXPECT_EQ(first["pixelHeight"], 64);
  EXPECT_EQ(listed["assets"][1]["id"], heic);
  EXPECT_EQ(listed["assets"][1]["uniformTypeIdentifier"], "public.heic");
  EXPECT_EQ(listed["assets"][1]["cloud"], true);
  EXPECT_EQ(listed["assets"][2]["filename"], "clip.MOV");
  EXPECT_EQ(listed["assets"][2]["mediaType"], 2);
  EXPECT_NE(first["file"].get<std::string>().find("PhotoLibrary"), std::string::npos);  // the device's copy
  // rfind from position 0 matches only at the start, so npos means the copy does not lie under the
  // sandbox.
  EXPECT_EQ(first["file"].get<std::string>().rfind(sandbox.path(), 0), std::string::npos);
  bool trips = false, inFolder = false;
  // The order of the albums is not relied on; each flag is set by whichever entry fits. "Trips"
  // must hold the photo and nothing else.
  for (const auto& a : listed["albums"]) {
    trips |= a["title"] == "Trips" && a["assets"] == json::array({photo});
    inFolder |= a["title"] == "2024" && a["parent"] == lines[0]["library"]["folder"];
  }
  EXPECT_TRUE(trips);
  EXPECT_TRUE(inFolder);
}

TEST_F(PhotoLibraryHostTest, RemovalsLimitedSelectionsAndBadLines) {
  ASSERT_TRUE(VNTestMedia::writePicture(media.file("a.png"), 8, 8, "png"));
  // This first run only learns the two identifiers. The second adds the same files again and names
  // a and b in its requests, so it depends on both runs numbering their assets alike.
  auto lines = runHostJSON(sandbox.path(), {
      library({{"add", {{"file", media.file("a.png")}}}}),
      library({{"add", {{"file", media.file("a.png")}}}}),
  });
  ASSERT_EQ(lines.size(), 2u);
  const std::string a = lines[0]["library"]["added"], b = lines[1]["library"]["added"];
  // Adding the same file twice makes two assets.
  EXPECT_NE(a, b);
  lines = runHostJSON(sandbox.path(), {
      library({{"add", {{"file", media.file("a.png")}}}}),
      library({{"add", {{"file", media.file("a.png")}}}}),
      library({{"permission", "limited"}, {"limited", {a}}}),
      library({{"remove", b}}),
      library({{"list", true}}),
      library({{"remove", b}}),
      library({{"add", {{"file", media.file("missing.png")}}}}),
      library({{"permission", "sometimes"}}),
  });
  // Eight requests give seven replies: setting the limited permission prints none, so the removal
  // is lines[2] and the list lines[3].
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2]["library"]["removed"], b);
  const auto& listed = lines[3]["library"];
  EXPECT_EQ(listed["permission"], "limited");
  // With b removed only a is left, and it is marked as part of the limited selection.
  ASSERT_EQ(listed["assets"].size(), 1u);
  EXPECT_EQ(listed["assets"][0]["limited"], true);
  // The last three are refused: b is already gone, the file does not exist, and "sometimes" is no
  // permission.
  for (size_t i = 4; i < 7; ++i) EXPECT_TRUE(lines[i].contains("error")) << lines[i].dump();
}

}  // namespace
