// Runs the app binary as the system would, on a bundle of its own, and compares what the
// engine receives from the app shell.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {
class AppShellHostTest : public ::testing::Test {
 protected:
  // A copy of the sample bundle whose settings are merged with `settings`.
  std::string bundle(const nlohmann::json& settings) {
    const fs::path dir = work.file("bundle");
    fs::copy(sampleBundlePath(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto merged = nlohmann::json::parse(std::ifstream(dir / "settings.json"));
    merged.update(settings);
    std::ofstream(dir / "settings.json") << merged.dump();
    return dir.string();
  }

  Lines run(const std::string& bundlePath, const Lines& calls) {
    auto result = runHost(sandbox.path(), calls, bundlePath);
    EXPECT_EQ(result.exitCode, 0);
    return result.lines;
  }

  TempDir sandbox, work;
};

// Events 10 and 11 come from the root container and reach the running engine; the others go
// from the app delegate to the engine's class.
TEST_F(AppShellHostTest, TheRootContainerTellsTheRunningEngine) {
  const auto printed = run(bundle({{"supportedInterfaceOrientations", 30}}),
                           {R"({"event": 10})", R"({"event": 11, "orientation": 3})", R"({"event": 11, "orientation": 1})",
                            R"({"event": 2})", R"({"event": 3})", R"({"event": 15})", R"({"event": 16})"});
  EXPECT_EQ(printed, (Lines{
                         R"({"sysEvent":10,"object":null,"to":"instance"})", R"({"event":10})",
                         R"({"sysEvent":11,"object":3,"to":"instance"})",    R"({"event":11})",
                         R"({"sysEvent":11,"object":1,"to":"instance"})",    R"({"event":11})",
                         R"({"sysEvent":2,"object":null,"to":"class"})",     R"({"event":2})",
                         R"({"sysEvent":3,"object":null,"to":"class"})",     R"({"event":3})",
                         R"({"sysEvent":15,"object":null,"to":"class"})",    R"({"event":15})",
                         R"({"sysEvent":16,"object":null,"to":"class"})",    R"({"event":16})",
                     }));
}

TEST_F(AppShellHostTest, ALockedScreenSendsNoRotation) {
  const auto printed = run(bundle({{"lockScreen", true}}), {R"({"event": 11, "orientation": 3})"});
  EXPECT_EQ(printed, (Lines{R"({"event":11})"}));
}

}  // namespace
