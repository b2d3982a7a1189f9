// The log feature end to end: vexo-app serving a calls file, the chain read from the sandbox.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using nlohmann::json;

namespace {
// Four 0xFF bytes frame the name of the linked file on both sides. This byte cannot occur in valid
// UTF-8, so the mark cannot be mistaken for logged text.
const std::string kMark("\xFF\xFF\xFF\xFF", 4);

// Binary mode keeps "\r\n" as written. A file that cannot be opened reads as an empty string.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the app on the sample bundle with these lines; answers its output lines.
std::vector<json> runApp(const TempDir& sandbox, const std::vector<json>& lines) {
  return runHostJSON(sandbox.path(), lines);
}

json logLine(const std::string& level, const std::string& message) {
  return {{"page", "p1"}, {"feature", "Log"}, {"action", "logLevel"}, {"args", {level, message}}};
}

TEST(ZPLogHostTest, ChainThroughTheHost) {
  TempDir sandbox;
  const std::string folder = sandbox.file("Library/apps/VXSample/log");
  // "[info] : " + 1013 + "\r\n" is 1024 bytes.
  std::vector<json> lines;
  // Each line repeats its own letter, 'a' to 'k', so the comparisons below also catch lost or
  // reordered lines.
  for (int i = 0; i < 11; ++i) lines.push_back(logLine("info", std::string(1013, static_cast<char>('a' + i))));
  // Sent between the eleventh line and the short one, this event makes the short line start in
  // kd.log instead of following in kd0.log.
  lines.push_back({{"event", 15}});
  lines.push_back(logLine("warn", "hello"));
  auto out = runApp(sandbox, lines);
  for (const auto& line : out) EXPECT_FALSE(line.contains("error")) << line;

  std::string first;
  for (int i = 0; i < 10; ++i) first += "[info] : " + std::string(1013, static_cast<char>('a' + i)) + "\r\n";
  const std::string eleventh = "[info] : " + std::string(1013, 'k') + "\r\n";
  // The file left behind holds its one line plus the link: 1024 + 4 + 6 + 4 = 1038 bytes.
  EXPECT_EQ(read(folder + "/kd0.log"), eleventh + kMark + "kd.log" + kMark);
  EXPECT_EQ(read(folder + "/kd.log"), "[warn] : hello\r\n");  // started afresh after resigning
  auto defaults = json::parse(read(sandbox.file("Library/Preferences/standard.json")), nullptr, false);
  EXPECT_EQ(defaults["kKDLogCurrentFileNameKey"], "kd.log");
  // The core log keeps every line.
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto name = entry.path().filename().string();
    // A dated name has eight characters before ".log", twelve in all, which leaves out kd.log and
    // kd0.log in the same folder.
    if (name.size() == 12 && name.substr(8) == ".log") {
      EXPECT_EQ(read(entry.path()), first + eleventh + "[warn] : hello\r\n");
      found = true;
    }
  }
  // Without this the test would pass when the loop met no dated file at all.
  EXPECT_TRUE(found);
}

// Ten lines of 1024 bytes make 10240, which still fits. The link record and the next file come
// only with a further line, and the closing clear leaves the debug console's file as it is.
TEST(ZPLogHostTest, TenFullLinesFillTheFirstFileExactly) {
  TempDir sandbox;
  std::vector<json> lines;
  for (int i = 0; i < 10; ++i) lines.push_back(logLine("info", std::string(1013, 'x')));
  lines.push_back({{"page", "p1"}, {"feature", "Log"}, {"action", "clear"}, {"args", json::array()}});
  runApp(sandbox, lines);
  const std::string kd = read(sandbox.file("Library/apps/VXSample/log/kd.log"));
  EXPECT_EQ(kd.size(), 10240u);
  EXPECT_EQ(kd.find('\xFF'), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(sandbox.file("Library/apps/VXSample/log/kd0.log")));
}
TEST(ZPLogHostTest, TheEleventhLineMovesOnWithALinkRecord) {
  TempDir sandbox;
  const std::string folder = sandbox.file("Library/apps/VXSample/log");
  std::vector<json> lines;
  for (int i = 0; i < 11; ++i) lines.push_back(logLine("info", std::string(1013, 'x')));
  runApp(sandbox, lines);
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "[info] : " + std::string(1013, 'x') + "\r\n";
  // The link follows the tenth line directly and names the file that takes the eleventh.
  EXPECT_EQ(read(folder + "/kd.log"), ten + kMark + "kd0.log" + kMark);
  EXPECT_EQ(read(folder + "/kd0.log"), "[info] : " + std::string(1013, 'x') + "\r\n");
  auto defaults = json::parse(read(sandbox.file("Library/Preferences/standard.json")), nullptr, false);
  EXPECT_EQ(defaults["kKDLogCurrentFileNameKey"], "kd0.log");
}
}  // namespace
