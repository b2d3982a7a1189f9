#pragma once
// Test support for the bitmap actions: an engine on a small bundle with the native views
// feature in a fresh sandbox, page calls from page "p1", the answers the page receives, and
// pictures made in the test.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"

class CGImage;
class ZPNativeObj;

class BitmapTestFixture : public PluginEngineFixture {
 protected:
  void SetUp() override;

  // Calls the action from page "p1", runs until idle; the one answer as {"status",
  // "message"} (null, and a test failure, when not exactly one).
  nlohmann::json call(const std::string& action, const nlohmann::json& args);
  // Calls the action and expects no answer at all.
  void callQuietly(const std::string& action, const nlohmann::json& args);
  // A synchronous action's text, or "(nothing)".
  std::string sync(const std::string& action, const nlohmann::json& args);
  // 0 for success, else the error code.
  static int64_t codeOf(const nlohmann::json& answer);

  std::shared_ptr<ZPNativeObj> plugin();
  // A file of the app's "_doc/" folder.
  std::string doc(const std::string& name) const;

  // A picture of `w` x `h` pixels with varied colours, so JPEG qualities differ.
  static std::shared_ptr<CGImage> picture(int w, int h, uint8_t seed = 0);
  static std::string base64PNG(const CGImage& image);
  static std::vector<uint8_t> bytes(const std::string& path);

 private:
  TempDir bundle_;
};
