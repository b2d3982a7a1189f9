/*
 * Exercises the assets library against the simulated photo library: the status mapping, pictures
 * that are stored and writes that are refused. The fixture gives each test a reset library in a
 * temporary folder with access granted. Tests start writes with a completion made by into, call
 * runUntilIdle to let the main queue deliver, and then read the Answer.
 */
#include "platform/media/ALAssetsLibrary.h"

#include <gtest/gtest.h>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHFetchResult.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"

namespace {

class ALAssetsLibraryTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    library().reset();
    library().setFolder(dir_.file("library"));
    library().setPermission(PhotoLibraryPermission::Authorized);
    runUntilIdle();
  }
  void TearDown() override {
    library().reset();
    MainQueueFixture::TearDown();
  }
  static SimulatedPhotoLibrary& library() { return SimulatedPhotoLibrary::current(); }
  struct Answer {
    bool called = false;
    std::optional<std::string> url;
    std::optional<NSError> error;
  };
  // The callback writes through a reference, so the Answer must outlive the runUntilIdle that
  // delivers it; called tells an answer without a URL from no answer at all.
  ALAssetsLibrary::WriteCompletion into(Answer& answer) {
    return [&answer](std::optional<std::string> url, std::optional<NSError> error) {
      answer = {true, std::move(url), std::move(error)};
    };
  }
  // The identifier an asset URL names.
  static std::string idOf(const std::string& url) {
    // Skips the four characters of "?id=" and stops at "&ext=", so "?id=A1&ext=PNG" yields A1.
    const auto from = url.find("?id=") + 4;
    return url.substr(from, url.find("&ext=") - from);
  }
  TempDir dir_;
};

TEST_F(ALAssetsLibraryTest, StatusFollowsThePhotoLibraryWithLimitedAccessAsAuthorised) {
  const std::pair<PhotoLibraryPermission, ALAuthorizationStatus> cases[] = {
      {PhotoLibraryPermission::NotDetermined, ALAuthorizationStatus::NotDetermined},
      {PhotoLibraryPermission::Restricted, ALAuthorizationStatus::Restricted},
      {PhotoLibraryPermission::Denied, ALAuthorizationStatus::Denied},
      {PhotoLibraryPermission::Authorized, ALAuthorizationStatus::Authorized},
      {PhotoLibraryPermission::Limited, ALAuthorizationStatus::Authorized}};
  for (const auto& [permission, status] : cases) {
    library().setPermission(permission);
    // The permission's number is printed on failure to show which row of the table broke.
    EXPECT_EQ(ALAssetsLibrary::authorizationStatus(), status) << int(permission);
  }
}

TEST_F(ALAssetsLibraryTest, PicturesBecomeCameraRollAssetsNamedByTheirURL) {
  auto lib = std::make_shared<ALAssetsLibrary>();
  Answer png;
  lib->writeImageDataToSavedPhotosAlbum(VNTestMedia::blackPicture(30, 20, "png"), into(png));
  Answer bitmap;
  // Four bytes per pixel: 4 by 3 pixels take 48 bytes, each set to 200.
  lib->writeImageToSavedPhotosAlbum(CGImage::withPixels(4, 3, std::vector<uint8_t>(4 * 3 * 4, 200)), into(bitmap));
  runUntilIdle();
  for (const Answer* answer : {&png, &bitmap}) {
    ASSERT_TRUE(answer->called);
    ASSERT_TRUE(answer->url) << (answer->error ? answer->error->domain : "");
    EXPECT_FALSE(answer->error);
    auto asset = PHAsset::fetchAssetsWithLocalIdentifiers({idOf(*answer->url)})->firstObject();
    ASSERT_TRUE(asset) << *answer->url;
  }
  // rfind with position 0 can match at the start alone, so a result of 0 means the URL has this
  // prefix.
  EXPECT_EQ(png.url->rfind("assets-library://asset/asset.PNG?id=", 0), 0u);
  EXPECT_EQ(png.url->substr(png.url->size() - 8), "&ext=PNG");
  // The prefix stops at JP, so either JPG or JPEG passes.
  EXPECT_EQ(bitmap.url->rfind("assets-library://asset/asset.JP", 0), 0u);
  EXPECT_EQ(library().records().size(), 2u);
}

TEST_F(ALAssetsLibraryTest, RefusedWritesAnswerAnErrorWithoutAURL) {
  auto lib = std::make_shared<ALAssetsLibrary>();
  Answer junk;
  lib->writeImageDataToSavedPhotosAlbum({1, 2, 3, 4}, into(junk));
  Answer none;
  lib->writeImageToSavedPhotosAlbum(nullptr, into(none));
  // The first two writes are answered while access is still granted, so their errors come from the
  // pictures and not from the permission.
  runUntilIdle();
  library().setPermission(PhotoLibraryPermission::Denied);
  Answer denied;
  lib->writeImageDataToSavedPhotosAlbum(VNTestMedia::blackPicture(30, 20, "png"), into(denied));
  runUntilIdle();
  for (const Answer* answer : {&junk, &none, &denied}) {
    EXPECT_TRUE(answer->called);
    EXPECT_FALSE(answer->url);
    EXPECT_TRUE(answer->error);
  }
  // This write carried a real picture, so the code checks that the permission was the reason for
  // the refusal.
  EXPECT_EQ(denied.error->code, PHPhotosErrorAccessUserDenied);
  library().setPermission(PhotoLibraryPermission::Authorized);
  EXPECT_TRUE(library().records().empty());
}

}  // namespace
