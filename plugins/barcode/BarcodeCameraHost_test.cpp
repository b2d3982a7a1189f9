// The host's camera line through the app binary: pictures queued and stepped print
// nothing; bad lines print an error and change nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

TEST(BarcodeCameraHost, PicturesAreQueuedAndSteppedAndBadLinesAnswerErrors) {
  TempDir sandbox;
  const std::string picture = std::filesystem::absolute("testdata/qr-mixed-segments.png").string();
  auto lines = runHostJSON(sandbox.path(), {
      {{"camera", {{"back", {picture, picture}}, {"step", "back"}}}},
      {{"camera", {{"step", "back"}}}},
      {{"camera", {{"step", "back"}}}},  // the queue is empty now
      {{"camera", {{"front", {"/no/such/picture.png"}}}}},
      {{"camera", {{"present", {{"front", false}}}}}},
      {{"camera", {{"zoom", 2}}}},
  });
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& l : lines) EXPECT_TRUE(l.contains("error")) << l;
  EXPECT_NE(lines[0]["error"].get<std::string>().find("no picture"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1]["error"].get<std::string>().find("/no/such/picture.png"), std::string::npos) << lines[1];
}
