#pragma once
// Tests of the camera feature: an engine on a tiny bundle ("Camera" is ZPCamera), a fresh
// phone that has granted the camera and microphone, a key window whose root controller
// presents the picker with page p1's view on screen, and picture and movie files to feed
// the simulated camera. The test's thread is the main thread.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"

class UIViewController;
class UIWindow;
class ZPCamera;

class CameraFixture : public PluginEngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A page call of `action` from p1, run until idle and past the picker's presentation.
  void call(const std::string& action, const nlohmann::json& args);
  // The answers to `callbackId`, as {"ok": message} or {"error": {"code", "message"}}.
  std::vector<nlohmann::json> answersTo(const std::string& callbackId) const;
  std::shared_ptr<ZPCamera> plugin() const;
  // The user acts on the camera screen; time passes for the dismissal and the processing.
  void userTakesPhoto(const std::string& picture);
  void userRecords(const std::string& movie);
  void userCancels();
  // A picture made by libvips ("jpg" or "png"), EXIF orientation and all, or a movie.
  std::string picture(const std::string& name, int width, int height, int orientation = 1);
  std::string movie(const std::string& name);
  // A page path answered to the page, as a file in the sandbox.
  std::string fileOf(const std::string& pagePath) const;

  TempDir bundle;
  TempDir media;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> root;
};
