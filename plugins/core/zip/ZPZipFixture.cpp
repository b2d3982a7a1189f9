/*
 * Drives the zip feature as a page would and gathers what comes back. Each call first drops
 * earlier answers, then dispatches the action; some helpers also run the queues until idle, so
 * that background work is included. Answers are turned into plain JSON for easy comparison.
 */
#include "plugins/core/zip/ZPZipFixture.h"

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/zip/ZPZip.h"

void ZPZipFixture::SetUp() {
  PluginEngineFixture::SetUp();
  // Registered before the engine starts on the bundle, so the class is in the table by then.
  registerZPZip(ClassTable::shared());
  startEngine(VEXO_ZIP_TESTDATA "/bundle");
}

std::vector<nlohmann::json> ZPZipFixture::received() const {
  std::vector<nlohmann::json> out;
  for (const auto& a : answers()) {
    auto result = QLRPluginResult::fromJSONString(a.resultJSON);
    // An answer that does not parse is kept as raw text, so it shows up in a failed comparison.
    out.push_back(result ? nlohmann::json{{"callback", a.callbackId}, {"status", result->status()}, {"message", result->message()}}
                         : nlohmann::json{{"callback", a.callbackId}, {"raw", a.resultJSON}});
  }
  return out;
}

std::vector<nlohmann::json> ZPZipFixture::callAll(const std::string& action, const nlohmann::json& args) {
  callWithoutWaiting(action, args);
  runUntilIdle();
  return received();
}

std::vector<nlohmann::json> ZPZipFixture::callWithoutWaiting(const std::string& action, const nlohmann::json& args) {
  clearAnswers();
  auto answer = pageCall("Zip", action, args);
  EXPECT_FALSE(answer.error) << answer.error.value_or("");
  return received();
}

nlohmann::json ZPZipFixture::call(const std::string& action, const nlohmann::json& args) {
  auto answers = callAll(action, args);
  EXPECT_EQ(answers.size(), 1u) << action << " " << args.dump();
  return answers.size() == 1 ? answers[0] : nlohmann::json();
}

// -12345 marks an answer with no readable code, such as the null that call gives after a wrong
// count; no code in ZPZip has that value.
int64_t ZPZipFixture::codeOf(const nlohmann::json& answer) {
  if (answer.value("status", 0) == 1) return 0;
  if (answer.contains("message") && answer["message"].is_object()) return answer["message"].value("code", -12345);
  return -12345;
}

std::string ZPZipFixture::doc(const std::string& name) const { return app()->appInfo().documentPath + "/" + name; }
