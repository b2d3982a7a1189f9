// Video export from the library through a running engine: the page's save path, the copy,
// the core's compressor, slow-motion compositions, and exports running side by side.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHImageManager.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/PluginEngineFixture.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
namespace fs = std::filesystem;

// The answer of one export, filled by whichever callback runs. done stays false while neither has
// run, and an empty message together with done means success.
struct Outcome {
  bool done = false;
  std::string path, message;
  std::optional<NSError> error;
};

// Each test gets an engine running a small app, because the export path is resolved against the
// first running app, and an authorized simulated library whose videos are written by the test
// itself.
class VNQMImageManagerExportTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // The app's files must be on disk before startEngine is given their folder.
    std::ofstream(bundle_.file("app.json")) << R"({"id": "vx.export", "name": "Export"})";
    std::ofstream(bundle_.file("features.json")) << "{}";
    fs::create_directories(bundle_.file("www"));
    startEngine(bundle_.path());
    lib().reset();
    lib().setFolder(media_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    manager_ = VNQMImageManager::manager();
    // Copying is the default here; a test that wants the compressor sets its own option.
    option("_doc/exports/", false);
  }
  void TearDown() override {
    // The manager is shared by the whole process, so an option left on it would reach the next
    // test.
    manager_->setOption(nullptr);
    lib().reset();
    PluginEngineFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  void option(const std::string& savePath, bool compress) {
    auto o = std::make_shared<ZPGalleryOption>();
    o->savePath = savePath;
    o->videoCompress = compress;
    manager_->setOption(o);
  }
  // A library video named `name`, `frames` long at `fps`.
  std::shared_ptr<PHAsset> video(const std::string& name, int frames = 25, int fps = 25) {
    VideoFixture clip;
    clip.frames = frames, clip.fps = fps;
    const auto path = media_.file(name);
    EXPECT_TRUE(MediaFixtures::writeVideo(path, clip));
    auto record = PhotoLibraryImport::recordForFile(path, name, false);
    EXPECT_TRUE(record.ok());
    // The asset is fetched back by the identifier add() returned, so tests hold a library asset
    // and not the record they built.
    return PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value())})->firstObject();
  }
  // Starts an export and returns at once. The outcome is shared with both callbacks, so it stays
  // valid however late they run; read it after runUntilIdle().
  std::shared_ptr<Outcome> exportVideo(const std::shared_ptr<PHAsset>& asset) {
    auto out = std::make_shared<Outcome>();
    manager_->getVideoOutputPathWithAsset(
        asset,
        [out](std::string path) {
          out->done = true;
          out->path = std::move(path);
        },
        [out](std::string message, std::optional<NSError> error) {
          out->done = true;
          out->message = std::move(message);
          out->error = std::move(error);
        });
    return out;
  }
  static std::string fileOf(const std::string& answer) { return answer.rfind("file://", 0) == 0 ? answer.substr(7) : answer; }
  void expectMovieOf(const std::string& path, double seconds) {
    auto probed = MediaFixtures::probe(path);
    ASSERT_TRUE(probed) << path;
    ASSERT_TRUE(probed->stream("video")) << path;
    // The tolerance is a little over one frame at 25 frames a second, which lasts 0.04 s.
    EXPECT_NEAR(probed->duration, seconds, 0.05) << path;
    // Decoding shows the frames themselves survived, which a probed duration alone does not.
    EXPECT_FALSE(MediaFixtures::decodeVideoFrames(path).empty()) << path;
  }

  TempDir bundle_, media_;
  std::shared_ptr<VNQMImageManager> manager_;
};

TEST_F(VNQMImageManagerExportTest, CopiedAndCompressedExportsDecodeWithTheSourcesLength) {
  // The default clip has 25 frames at 25 a second, hence the 1.0 s expected of both exports.
  auto asset = video("IMG_0001.MOV");
  auto copied = exportVideo(asset);
  runUntilIdle();
  ASSERT_TRUE(copied->done);
  // Comparing the message, not just the flag, prints the reason when the export fails.
  ASSERT_EQ(copied->message, "");
  EXPECT_EQ(copied->path.rfind("file://", 0), 0u);  // the copy answers a file URL
  EXPECT_EQ(fs::path(fileOf(copied->path)).filename(), "IMG_0001_origin.mp4");
  EXPECT_NE(fileOf(copied->path).find("/exports/"), std::string::npos);
  expectMovieOf(fileOf(copied->path), 1.0);

  // The second export of the same asset gets another ending, so it does not meet the copy already
  // in the folder.
  option("_doc/exports/", true);
  auto compressed = exportVideo(asset);
  runUntilIdle();
  ASSERT_TRUE(compressed->done);
  ASSERT_EQ(compressed->message, "");
  EXPECT_EQ(fs::path(compressed->path).filename(), "IMG_0001_compressMedium.mp4");  // the compressor's path
  expectMovieOf(compressed->path, 1.0);
}

TEST_F(VNQMImageManagerExportTest, ASlowMotionVideoExportsThroughItsComposition) {
  auto asset = video("IMG_0002.MOV", 60, 120);  // 0.5 s at 120 frames a second
  ASSERT_TRUE(asset->mediaSubtypes() & PHAssetMediaSubtypeVideoHighFrameRate);
  // The library is asked directly first, to establish that this asset really is delivered without
  // a file URL. Only then does the export below exercise convertAVCompositionToAvasset.
  std::shared_ptr<AVAsset> delivered;
  PHVideoRequestOptions options;
  PHImageManager::defaultManager().requestAVAssetForVideo(
      asset, options, [&](std::shared_ptr<AVAsset> media, const PHImageResultInfo&) { delivered = media; });
  runUntilIdle();
  ASSERT_TRUE(delivered);
  EXPECT_FALSE(std::dynamic_pointer_cast<AVURLAsset>(delivered));  // a composition, as the phone hands it

  auto out = exportVideo(asset);
  runUntilIdle();
  ASSERT_TRUE(out->done);
  ASSERT_EQ(out->message, "") << (out->error ? out->error->localizedDescription() : "");
  EXPECT_EQ(fs::path(fileOf(out->path)).filename(), "IMG_0002_origin.mp4");
  expectMovieOf(fileOf(out->path), 0.5);
}

TEST_F(VNQMImageManagerExportTest, ExportsAtOnceKeepTheirOwnNames) {
  auto a = video("IMG_A.MOV"), b = video("IMG_B.MOV", 50);
  // Both requests are made before the queues run, so a name kept only on the shared manager would
  // be overwritten by the second.
  auto first = exportVideo(a), second = exportVideo(b);
  runUntilIdle();
  ASSERT_TRUE(first->done && second->done);
  EXPECT_EQ(fs::path(fileOf(first->path)).filename(), "IMG_A_origin.mp4");
  EXPECT_EQ(fs::path(fileOf(second->path)).filename(), "IMG_B_origin.mp4");
  // The clips differ in length, 25 and 50 frames, so swapped contents would show even under the
  // right names.
  expectMovieOf(fileOf(first->path), 1.0);
  expectMovieOf(fileOf(second->path), 2.0);
}

TEST_F(VNQMImageManagerExportTest, ASavePathOutsideTheWritableRootsWritesNothing) {
  auto asset = video("IMG_0003.MOV");
  const std::string outside = media_.file("outside") + "/";
  // The folder exists beforehand, so a missing directory cannot be the reason that nothing is
  // written.
  fs::create_directories(outside);
  option(outside, false);
  auto out = exportVideo(asset);
  runUntilIdle();
  ASSERT_TRUE(out->done);
  EXPECT_EQ(out->message, "Video export failed");
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(VNQMImageManagerExportTest, ACompositionThatCannotBeConvertedIsAnUnknownFormat) {
  auto empty = AVMutableComposition::composition();  // nothing to export
  // Starts non-null, so the final check passes only if the callback really delivered null.
  std::shared_ptr<AVURLAsset> converted = AVURLAsset::URLAssetWithURL("/unset");
  bool answered = false;
  manager_->convertAVCompositionToAvasset(empty, [&](std::shared_ptr<AVURLAsset> asset) {
    answered = true;
    converted = asset;
  });
  runUntilIdle();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(converted);
}

}  // namespace
