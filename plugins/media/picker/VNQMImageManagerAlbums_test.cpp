/*
 * Checks the manager's album list, asset models, size texts and authorisation answers against a
 * simulated photo library filled with real media files. The fixture resets the library and puts
 * the process-wide manager and picker configuration into a known state before each test; a test
 * then adds assets and albums, queries the manager and compares what its completions received.
 * Album and asset queries complete before they return, so their lambdas can fill locals by
 * reference. Size texts, permission prompts and their completions need runUntilIdle before
 * anything is checked.
 */
#include "plugins/media/picker/VNQMImageManager.h"

#include <filesystem>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHCollection.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"

namespace {

// A library of real files: photos of every format, GIFs named both ways, a portrait and a
// slow-motion video, a sound, and albums of every kind the album list tells apart.
class VNQMImageManagerAlbumsTest : public MainQueueFixture {
 protected:
  // The manager and the configuration are singletons that outlive a test, so each setting a test
  // changes has to be put back here. Otherwise a minimum width, a delegate or a switched-off video
  // flag from one test would change the counts in the next.
  void SetUp() override {
    MainQueueFixture::SetUp();
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    manager_ = VNQMImageManager::manager();
    manager_->setSortAscendingByModificationDate(true);
    manager_->setHideWhenCanNotSelect(false);
    manager_->setMinPhotoWidthSelectable(0);
    manager_->setMinPhotoHeightSelectable(0);
    manager_->setPickerDelegate({});
    // Album models build their asset models with the configuration's flags.
    VNQMImagePickerConfig::sharedInstance().setAllowPickingImage(true);
    VNQMImagePickerConfig::sharedInstance().setAllowPickingVideo(true);
  }
  void TearDown() override {
    lib().reset();
    MainQueueFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }

  std::string add(const std::string& name, const std::string& format, int w = 40, int h = 30) {
    const auto path = dir_.file(name);
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, format)) << name;
    return addFile(path);
  }
  std::string addFile(const std::string& path) {
    auto record = PhotoLibraryImport::recordForFile(path, {}, false);
    EXPECT_TRUE(record.ok()) << path;
    // Gives each asset a date one second after the one before, 1001, 1002 and so on, so the order
    // by creation date is the order of adding. Tests that pick an asset by its index rely on this.
    record.value().creationDate = 1000 + double(++order_);
    return lib().add(record.value());
  }
  std::string addVideo(const std::string& name, VideoFixture fixture) {
    EXPECT_TRUE(MediaFixtures::writeVideo(dir_.file(name), fixture));
    return addFile(dir_.file(name));
  }
  // Type 1 is a user album and type 2 a smart album. The assets are local identifiers as addFile
  // returns them, and the parent is the identifier addAlbum returned for a folder.
  std::string album(const std::string& title, int64_t type, int64_t subtype, std::vector<std::string> assets,
                    std::string parent = {}) {
    PhotoLibraryAlbum a;
    a.title = title, a.type = type, a.subtype = subtype, a.assets = std::move(assets), a.parent = std::move(parent);
    return lib().addAlbum(a);
  }
  // Adds eight assets: five pictures, two videos and one sound. The counts expected in the tests
  // follow from this, so a new asset or album here changes them: 8 with both kinds allowed, 5 for
  // images alone, 2 for videos alone.
  void fillLibrary() {
    jpeg_ = add("IMG_0001.jpg", "jpg");
    add("IMG_0002.png", "png");
    add("IMG_0003.heic", "heic");
    // The two GIFs differ in the case of their extension, which decides their type: the upper-case
    // name gives a GIF model, the lower-case one a plain photo.
    gifUpper_ = add("IMG_0004.GIF", "gif");
    gifLower_ = add("IMG_0005.gif", "gif");
    VideoFixture portrait;
    // A quarter turn that maps (x, y) to (48 - y, x), so a track 48 high is shown 48 wide. The
    // photo size test expects this width of 48, the one after rotation.
    portrait.transform = {0, 1, -1, 0, 48, 0};
    video_ = addVideo("IMG_0006.MOV", portrait);
    VideoFixture slow;
    // 30 frames at 120 per second last a quarter of a second; the high frame rate is what should
    // mark this video as slow motion, while the portrait one must not be marked.
    slow.fps = 120, slow.frames = 30;
    slowVideo_ = addVideo("IMG_0007.MOV", slow);
    EXPECT_TRUE(MediaFixtures::writeAudio(dir_.file("memo.wav"), 2.1));
    audio_ = addFile(dir_.file("memo.wav"));
    // These albums are added in a different order from the one the list must show (Shared comes
    // first here and last there), so a passing test proves that the manager orders them by kind
    // and not by insertion.
    album("Shared", 1, PHAssetCollectionSubtypeAlbumCloudShared, {jpeg_});
    album("Synced", 1, PHAssetCollectionSubtypeAlbumSyncedAlbum, {jpeg_});
    album("Trips", 1, PHAssetCollectionSubtypeAlbumRegular, {jpeg_, video_});
    album("Empty", 1, PHAssetCollectionSubtypeAlbumRegular, {});
    album("My Photo Stream", 1, PHAssetCollectionSubtypeAlbumMyPhotoStream, {jpeg_});
    album("Hidden", 2, PHAssetCollectionSubtypeSmartAlbumAllHidden, {jpeg_});
    album("Recently Deleted", 2, PHAssetCollectionSubtypeSmartAlbumRecentlyDeleted, {jpeg_});
    PhotoLibraryAlbum folder;
    folder.title = "Years", folder.isFolder = true;
    const auto years = lib().addAlbum(folder);
    // An album inside a folder: neither the folder nor this album appears in the expected lists,
    // though the album holds a photo.
    album("2024", 1, PHAssetCollectionSubtypeAlbumRegular, {jpeg_}, years);
  }
  // Flattens the album list to one text per album, its name, a star for the camera roll, and its
  // count, as in "Recents* 8", so that order, flag and count are compared at once.
  std::vector<std::string> titles(bool video, bool image, bool fetch = false) {
    std::vector<std::string> out;
    manager_->getAllAlbums(video, image, fetch, [&](auto albums) {
      for (const auto& a : albums) out.push_back(a->name() + (a->isCameraRoll() ? "*" : "") + " " + std::to_string(a->count()));
    });
    return out;
  }

  TempDir dir_;
  std::shared_ptr<VNQMImageManager> manager_;
  int order_ = 0;
  // Local identifiers from the library, set by fillLibrary and compared with the identifiers of
  // the assets that queries return.
  std::string jpeg_, gifUpper_, gifLower_, video_, slowVideo_, audio_;
};

// Refuses the album named "Trips" and the one asset whose identifier is in refused; other albums
// and assets are accepted.
class RefusingDelegate : public VNQMImagePickerControllerDelegate {
 public:
  std::optional<bool> isAlbumCanSelect(const std::string& name, const std::shared_ptr<PHFetchResult<PHAsset>>&) override {
    return name != "Trips";
  }
  std::optional<bool> isAssetCanSelect(const std::shared_ptr<PHAsset>& asset) override {
    return asset->localIdentifier() != refused;
  }
  std::string refused;
};

// "Recents" and "Videos" are not added by fillLibrary; the simulated library supplies them. The
// sound is counted only when both kinds are allowed: 8 is five pictures, two videos and the sound,
// while images alone give 5.
TEST_F(VNQMImageManagerAlbumsTest, TheAlbumListInItsOrderWithoutWhatItLeavesOut) {
  fillLibrary();
  // The camera roll first, then the photo stream, smart, user, synced and shared albums;
  // no folder, empty album, hidden or recently deleted one.
  EXPECT_EQ(titles(true, true), (std::vector<std::string>{"Recents* 8", "My Photo Stream 1", "Videos 2", "Trips 2",
                                                          "Synced 1", "Shared 1"}));
  // Albums empty under the options go too.
  EXPECT_EQ(titles(false, true), (std::vector<std::string>{"Recents* 5", "My Photo Stream 1", "Trips 1", "Synced 1",
                                                           "Shared 1"}));
  // Neither kind allowed fetches videos only.
  EXPECT_EQ(titles(false, false), (std::vector<std::string>{"Recents* 2", "Videos 2", "Trips 1"}));
  // The manager holds its delegate weakly, so this local must stay alive through the query. Trips
  // still has one video under these flags, so only the delegate's refusal can take it off the
  // list.
  auto delegate = std::make_shared<RefusingDelegate>();
  manager_->setPickerDelegate(delegate);
  EXPECT_EQ(titles(true, false), (std::vector<std::string>{"Recents* 2", "Videos 2"}));
}

// One photo is enough for the camera roll to be delivered, even when the flags allow only videos
// and its count comes out as 0. The full album list is stricter and drops the same empty roll.
TEST_F(VNQMImageManagerAlbumsTest, TheCameraRollChecksOnlyItsEstimatedCount) {
  add("a.jpg", "jpg");
  std::shared_ptr<VNQMAlbumModel> roll;
  manager_->getCameraRollAlbum(true, false, true, [&](auto album) { roll = album; });  // videos only: none
  ASSERT_TRUE(roll);
  EXPECT_TRUE(roll->isCameraRoll());
  EXPECT_EQ(roll->name(), "Recents");
  EXPECT_EQ(roll->count(), 0);
  EXPECT_TRUE(titles(true, false).empty());
  lib().reset();
  bool called = false;
  manager_->getCameraRollAlbum(true, true, false, [&](auto) { called = true; });
  EXPECT_FALSE(called);  // no camera roll with assets: no completion
}

TEST_F(VNQMImageManagerAlbumsTest, AssetModelsByTypeAndFilter) {
  fillLibrary();
  std::map<std::string, std::shared_ptr<VNQMAssetModel>> models;
  manager_->getCameraRollAlbum(true, true, true, [&](auto album) {
    for (const auto& m : album->models()) models[m->asset->localIdentifier()] = m;
  });
  ASSERT_EQ(models.size(), 8u);  // a sound passes whatever the kinds allowed
  EXPECT_EQ(models[jpeg_]->type, VNQMAssetModelMediaTypePhoto);
  EXPECT_EQ(models[gifUpper_]->type, VNQMAssetModelMediaTypePhotoGif);
  EXPECT_EQ(models[gifLower_]->type, VNQMAssetModelMediaTypePhoto);
  EXPECT_EQ(models[video_]->type, VNQMAssetModelMediaTypeVideo);
  EXPECT_EQ(models[video_]->timeLength, "0:01");
  EXPECT_FALSE(models[video_]->isSlowMotionVideo);
  EXPECT_TRUE(models[slowVideo_]->isSlowMotionVideo);
  EXPECT_EQ(models[jpeg_]->timeLength, "0:00");

  auto asset = [](const std::string& id) { return PHAsset::fetchAssetsWithLocalIdentifiers({id})->firstObject(); };
  EXPECT_FALSE(manager_->assetModelWithAsset(asset(video_), false, true));
  EXPECT_FALSE(manager_->assetModelWithAsset(asset(jpeg_), true, false));
  EXPECT_FALSE(manager_->assetModelWithAsset(asset(gifUpper_), true, false));
  ASSERT_TRUE(manager_->assetModelWithAsset(asset(audio_), false, false));  // a sound always passes
  EXPECT_EQ(manager_->assetModelWithAsset(asset(audio_), false, false)->type, VNQMAssetModelMediaTypeAudio);

  // The portrait video is 48 wide, below the minimum of 100, so it is not selectable. That alone
  // leaves its model in place; only together with hideWhenCanNotSelect does the model become null.
  manager_->setMinPhotoWidthSelectable(100);
  EXPECT_FALSE(manager_->isPhotoSelectableWithAsset(asset(video_)));
  EXPECT_TRUE(manager_->assetModelWithAsset(asset(video_), true, true));  // shown, only not selectable
  manager_->setHideWhenCanNotSelect(true);
  EXPECT_FALSE(manager_->assetModelWithAsset(asset(video_), true, true));
  manager_->setHideWhenCanNotSelect(false);
  manager_->setMinPhotoWidthSelectable(0);

  auto delegate = std::make_shared<RefusingDelegate>();
  delegate->refused = jpeg_;
  manager_->setPickerDelegate(delegate);
  EXPECT_FALSE(manager_->assetModelWithAsset(asset(jpeg_), true, true));
  EXPECT_TRUE(manager_->assetModelWithAsset(asset(gifLower_), true, true));
  EXPECT_EQ(manager_->photoSizeWithAsset(asset(video_)).width, 48);
  EXPECT_EQ(manager_->getAssetIdentifier(asset(video_)), video_);

  std::shared_ptr<VNQMAssetModel> third;
  // Index 2 is the third asset by creation date, which is the third one fillLibrary added.
  manager_->getAssetFromFetchResult(PHAsset::fetchAssetsWithOptions(), 2, true, true, [&](auto m) { third = m; });
  ASSERT_TRUE(third);
  EXPECT_EQ(third->asset->valueForKey("filename"), "IMG_0003.heic");
}

// The flags passed to the query decide the fetch and so the count of 8, while the models are built
// with the configuration's flags. With videos off there, 8 less the two videos leaves 6 models,
// the sound among them.
TEST_F(VNQMImageManagerAlbumsTest, AlbumModelsUseTheConfigurationsFlags) {
  fillLibrary();
  VNQMImagePickerConfig::sharedInstance().setAllowPickingVideo(false);
  std::shared_ptr<VNQMAlbumModel> roll;
  manager_->getCameraRollAlbum(true, true, true, [&](auto album) { roll = album; });
  ASSERT_TRUE(roll);
  EXPECT_EQ(roll->count(), 8);
  EXPECT_EQ(roll->models().size(), 6u);  // the videos have no models under the configuration
}

TEST_F(VNQMImageManagerAlbumsTest, SelectionsFromAnotherFetchAreCounted) {
  fillLibrary();
  std::shared_ptr<VNQMAlbumModel> trips;
  manager_->getAllAlbums(true, true, true, [&](auto albums) {
    for (const auto& a : albums)
      if (a->name() == "Trips") trips = a;
  });
  ASSERT_TRUE(trips);
  ASSERT_EQ(trips->models().size(), 2u);
  std::vector<std::shared_ptr<VNQMAssetModel>> selected;
  manager_->getCameraRollAlbum(true, true, true, [&](auto roll) {
    for (const auto& m : roll->models())
      if (m->asset->localIdentifier() == video_ || m->asset->localIdentifier() == gifUpper_) selected.push_back(m);
  });
  // The selection holds the portrait video and the upper-case GIF, taken from the camera roll's
  // models. Trips contains the JPEG and that video, so one selected item counts, although its
  // model was built for another album.
  trips->setSelectedModels(selected);
  EXPECT_EQ(trips->selectedCount(), 1u);
  VNQMAlbumModel unnamed;
  EXPECT_EQ(unnamed.name(), "");
}

TEST_F(VNQMImageManagerAlbumsTest, SizeTextsOfAPick) {
  fillLibrary();
  std::vector<std::shared_ptr<VNQMAssetModel>> photos, withVideo;
  manager_->getCameraRollAlbum(true, true, true, [&](auto roll) {
    for (const auto& m : roll->models()) {
      if (m->asset->localIdentifier() == jpeg_) photos.push_back(m), withVideo.push_back(m);
      if (m->asset->localIdentifier() == video_) withVideo.push_back(m);
    }
  });
  std::vector<std::string> texts;
  // The size text arrives wherever the library delivers its last answer, so the recorder does not
  // rely on being called on one thread.
  std::mutex mutex;
  auto record = [&](std::string t) {
    std::lock_guard lock(mutex);
    texts.push_back(std::move(t));
  };
  manager_->getPhotosBytesWithArray({}, record);
  manager_->getPhotosBytesWithArray(photos, record);
  runUntilIdle();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "0B");
  // With a single photo the total is the size of its file in the library, so the expected text is
  // that size put through the same formatter.
  const auto size = std::filesystem::file_size(photos[0]->asset->record().file);
  EXPECT_EQ(texts[1], VNQMImageManager::getBytesFromDataLength(int64_t(size)));
  texts.clear();
  // The JPEG comes before the video in this pick, so a photo's size is already involved when the
  // video turns the answer into "video". The exact one-element list also catches a second call of
  // the completion.
  manager_->getPhotosBytesWithArray(withVideo, record);
  runUntilIdle();
  EXPECT_EQ(texts, std::vector<std::string>{"video"});  // and never a total
}

TEST_F(VNQMImageManagerAlbumsTest, AuthorisationThroughTheDevice) {
  // Limited access has to read as 3, the same as full access. None of these four states is
  // undetermined, so the loop must not show a prompt.
  const std::pair<PhotoLibraryPermission, int64_t> states[] = {
      {PhotoLibraryPermission::Restricted, 1}, {PhotoLibraryPermission::Denied, 2},
      {PhotoLibraryPermission::Authorized, 3}, {PhotoLibraryPermission::Limited, 3}};
  for (const auto& [state, status] : states) {
    lib().setPermission(state);
    EXPECT_EQ(VNQMImageManager::authorizationStatus(), status);
    EXPECT_EQ(manager_->authorizationStatusAuthorized(), status == 3);
  }
  runUntilIdle();
  EXPECT_EQ(lib().promptsShown(), 0);
  lib().setPermission(PhotoLibraryPermission::NotDetermined);
  lib().setPromptAnswer(PhotoLibraryPermission::Denied);
  // The answer is false because the status is still undetermined at the time of the call; the
  // user's reply is applied only while the run loop runs, after which the status reads 2.
  EXPECT_FALSE(manager_->authorizationStatusAuthorized());  // and asks, with no completion
  runUntilIdle();
  EXPECT_EQ(lib().promptsShown(), 1);
  EXPECT_EQ(VNQMImageManager::authorizationStatus(), 2);
  lib().setPermission(PhotoLibraryPermission::NotDetermined);
  lib().setPromptAnswer(PhotoLibraryPermission::Authorized);
  bool onMain = false;
  // The completion writes to a local by reference, so the queue has to be drained before the test
  // ends. The flag starts as false, so it also proves that the completion ran at all.
  manager_->requestAuthorizationWithCompletion([&] { onMain = RunLoop::main().isMainThread(); });
  runUntilIdle();
  EXPECT_TRUE(onMain);
  EXPECT_EQ(VNQMImageManager::authorizationStatus(), 3);
}

}  // namespace
