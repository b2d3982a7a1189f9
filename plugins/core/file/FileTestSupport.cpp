/*
 * Runs the file plugin inside a real engine for tests. SetUp writes a small bundle and starts the
 * engine on it; call and callWithArgs then send a page request, let the queues run dry and pick
 * their own answer out of the recorded ones by callback id. callSync skips the waiting, since its
 * result comes back directly.
 */
#include "plugins/core/file/FileTestSupport.h"

#include <filesystem>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/device/DocumentPicks.h"
#include "platform/foundation/FileUtil.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/file/ZPFile.h"

std::string FileAnswer::text() const {
  // No answer and several answers are both spelled out, so a comparison with the expected text
  // also catches a callback that was lost or sent twice.
  if (count == 0) return "(no answer)";
  std::string out = count > 1 ? "(" + std::to_string(count) + " answers) " : "";
  if (status == 2 && message.is_object() && message.contains("code")) return out + "error " + message["code"].dump();
  return out + message.dump();
}

void FileFixture::SetUp() {
  PluginEngineFixture::SetUp();
  // The class is registered and the bundle files are written before startEngine, which is given a
  // complete bundle.
  registerZPFile(ClassTable::shared());
  writeFile(bundle.file("app.json"), R"({"id": "vx.file", "name": "Files"})");
  writeFile(bundle.file("features.json"), R"({"File": "ZPFile"})");
  std::filesystem::create_directories(bundle.file("www"));
  writeFile(bundle.file("www/index.html"), "<html></html>");
  // The picks are shared by the whole process, so they are reset before and after each test to
  // keep one test's choice out of the next.
  DocumentPicks::current().reset();
  startEngine(bundle.path());
}

void FileFixture::TearDown() {
  PluginEngineFixture::TearDown();
  DocumentPicks::current().reset();
}

FileAnswer FileFixture::call(const std::string& action, const nlohmann::json& values) {
  // Reads the counter without advancing it. callWithArgs builds the same id from it and then moves
  // on, so the two always agree.
  return callWithArgs(action, nlohmann::json::array({"cb" + std::to_string(nextCallback_), values}));
}

FileAnswer FileFixture::callWithArgs(const std::string& action, const nlohmann::json& args) {
  // With args given by the test, slot 0 must hold this same id. Otherwise no answer matches and
  // count stays 0.
  const std::string id = "cb" + std::to_string(nextCallback_++);
  auto answer = pageCall("File", action, args);
  // The error is dereferenced only when the expectation fails, and then it is set.
  EXPECT_FALSE(answer.error) << *answer.error;
  runUntilIdle();
  FileAnswer out;
  std::vector<std::string> lines;
  for (const auto& a : answers())
    if (a.callbackId == id) lines.push_back(a.resultJSON);
  out.count = static_cast<int>(lines.size());
  if (!lines.empty()) {
    // With several answers the last one is reported, while count keeps the total.
    auto result = QLRPluginResult::fromJSONString(lines.back());
    if (result) {
      out.status = result->status();
      out.message = result->message();
    }
  }
  return out;
}

std::string FileFixture::callSync(const std::string& action, const nlohmann::json& args) {
  return pageCall("File", action, args, true).syncText.value_or("(none)");
}

std::shared_ptr<ZPFile> FileFixture::plugin() const {
  return std::dynamic_pointer_cast<ZPFile>(app()->pluginFor(app()->openFrame("p1"), "File"));
}

std::string FileFixture::doc() const { return app()->appInfo().documentPath; }
std::string FileFixture::documents() const { return sandbox.file("Documents"); }
std::string FileFixture::downloads() const { return sandbox.file("Library/downloads"); }
std::string FileFixture::www() const { return app()->appInfo().wwwPath; }
std::string FileFixture::dataFolder() const { return app()->appInfo().dataPath; }

void FileFixture::writeFile(const std::string& path, const std::string& content) {
  ASSERT_TRUE(writeFileAtomically(path, content)) << path;
}

std::string FileFixture::readFile(const std::string& path) {
  auto bytes = readFileBytes(path);
  // "(missing)" keeps an absent file apart from an empty one, which reads as "".
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(missing)";
}
