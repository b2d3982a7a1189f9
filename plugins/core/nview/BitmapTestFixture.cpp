/*
 * Starts an engine on a three-file bundle and turns calls to the NativeObj feature into plain
 * values a test can compare. `call` and `callQuietly` clear the recorded answers, call as the page
 * and run until idle before they count, so late answers are seen too. `sync` reads the text
 * returned at once and leaves the recorded answers alone. `codeOf` reduces what `call` returned to
 * one number.
 */
#include "plugins/core/nview/BitmapTestFixture.h"

#include <gtest/gtest.h>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/nview/ZPNativeObj.h"

void BitmapTestFixture::SetUp() {
  PluginEngineFixture::SetUp();
  registerZPNativeObj(ClassTable::shared());
  writeFileAtomically(bundle_.file("app.json"), R"({"id": "BitmapTest", "name": "Bitmap test"})");
  writeFileAtomically(bundle_.file("features.json"), R"({"NativeObj": "ZPNativeObj"})");
  writeFileAtomically(bundle_.file("www/index.html"), "<html><body>bitmaps</body></html>");
  startEngine(bundle_.path());
}

nlohmann::json BitmapTestFixture::call(const std::string& action, const nlohmann::json& args) {
  clearAnswers();
  auto answer = pageCall("NativeObj", action, args);
  EXPECT_FALSE(answer.error) << answer.error.value_or("");
  runUntilIdle();
  EXPECT_EQ(answers().size(), 1u) << action << " " << args.dump();
  // EXPECT_EQ does not stop the function, so this check guards the index below.
  if (answers().size() != 1) return nullptr;
  auto result = QLRPluginResult::fromJSONString(answers()[0].resultJSON);
  if (!result) return nullptr;
  return {{"status", result->status()}, {"message", result->message()}};
}

void BitmapTestFixture::callQuietly(const std::string& action, const nlohmann::json& args) {
  clearAnswers();
  auto answer = pageCall("NativeObj", action, args);
  EXPECT_FALSE(answer.error) << answer.error.value_or("");
  runUntilIdle();
  EXPECT_TRUE(answers().empty()) << action << " " << args.dump();
}

std::string BitmapTestFixture::sync(const std::string& action, const nlohmann::json& args) {
  auto answer = pageCall("NativeObj", action, args, true);
  EXPECT_FALSE(answer.error) << answer.error.value_or("");
  return answer.syncText.value_or("(nothing)");
}

// -12345 marks an answer without a code, such as the null from a failed `call`. {"status": 2,
// "message": {"code": -1}} gives -1.
int64_t BitmapTestFixture::codeOf(const nlohmann::json& answer) {
  if (!answer.is_object()) return -12345;
  if (answer.value("status", 0) == 1) return 0;
  const auto& message = answer["message"];
  return message.is_object() ? message.value("code", int64_t(-12345)) : -12345;
}

std::shared_ptr<ZPNativeObj> BitmapTestFixture::plugin() {
  auto frame = app()->openFrame("p1");
  return std::dynamic_pointer_cast<ZPNativeObj>(app()->pluginFor(frame, "NativeObj"));
}

std::string BitmapTestFixture::doc(const std::string& name) const { return app()->appInfo().documentPath + "/" + name; }

// Each colour byte wraps at 256 and the fourth is 255. With seed 0, the pixel at x 3, y 2 is 21,
// 35, 31, 255.
std::shared_ptr<CGImage> BitmapTestFixture::picture(int w, int h, uint8_t seed) {
  std::vector<uint8_t> px;
  px.reserve(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.insert(px.end(), {uint8_t(x * 7 + seed), uint8_t(y * 13 + x * x), uint8_t((x ^ y) * 31 + seed), 255});
  return CGImage::withPixels(w, h, px);
}

std::string BitmapTestFixture::base64PNG(const CGImage& image) {
  return NSStringEncoding::base64EncodedString(image.pngData());
}

// An unreadable file gives the same empty result as an empty one.
std::vector<uint8_t> BitmapTestFixture::bytes(const std::string& path) {
  return readFileBytes(path).value_or(std::vector<uint8_t>{});
}
