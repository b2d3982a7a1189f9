#pragma once
// Sticker tests over a fresh simulated photo library kept in the test's own folder, with the
// sandbox there too; the process-wide sticker configuration is freed after each test.
#include "editor/photo/stickers/YRConfigTool.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIKitFixture.h"

class HXStickerLibraryFixture : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    NSSandbox::setHome(dir.file("sandbox"));
    lib().reset();
    lib().setFolder(dir.file("library"));
  }
  void TearDown() override {
    lib().reset();
    YRConfigTool::free();
    UIKitFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }

  TempDir dir;
};
