#pragma once
// Test support for the zip feature: an engine on the test bundle in a fresh sandbox, page
// calls through the core's dispatch, and the answers the page receives.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/PluginEngineFixture.h"

class ZPZipFixture : public PluginEngineFixture {
 protected:
  void SetUp() override;

  // Calls the feature's action from page "p1" and runs until idle; answers the callbacks
  // received meanwhile as {"status", "message"}.
  std::vector<nlohmann::json> callAll(const std::string& action, const nlohmann::json& args);
  // The answers received while the action itself ran, before any queued work.
  std::vector<nlohmann::json> callWithoutWaiting(const std::string& action, const nlohmann::json& args);
  // The one answer of a call (null, and a test failure, when not exactly one).
  nlohmann::json call(const std::string& action, const nlohmann::json& args);
  // {"status": 2, "message": {"code": C, ...}} reads as C; success as 0.
  static int64_t codeOf(const nlohmann::json& answer);

  // Paths of the sandbox.
  std::string doc(const std::string& name) const;  // the app's "_doc/" folder

 private:
  std::vector<nlohmann::json> received() const;
};
