/*
 * Checks the media classes against the simulated library: measuring files, fetching, access,
 * change blocks, collections, observers and the JSON host line. The library object is shared by
 * the whole process, so the fixture resets it around each test and points it at a temporary
 * folder. Source pictures, clips and sounds are generated by the tests themselves. Handlers and
 * observers are called through queues, so a test acts, calls runUntilIdle() and only then looks at
 * what they recorded.
 */
#include "platform/media/PHPhotoLibrary.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHAssetChangeRequest.h"
#include "platform/media/PHCollection.h"
#include "platform/media/PhotoLibraryHostControl.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"

namespace {
namespace fs = std::filesystem;

class PHPhotoLibraryTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    library().reset();
    library().setFolder(dir_.file("library"));
    library().setPermission(PhotoLibraryPermission::Authorized);
    runUntilIdle();  // what the set-up changed is told before a test's observers listen
  }
  // Undoes SetUp in reverse: the library is reset while the base fixture is still up.
  void TearDown() override {
    library().reset();
    MainQueueFixture::TearDown();
  }
  static SimulatedPhotoLibrary& library() { return SimulatedPhotoLibrary::current(); }

  // Takes the file in without moving it and returns the new asset's identifier. A file that cannot
  // be measured fails the expectation and gives an empty identifier, so the test carries on to its
  // later checks.
  std::string addFile(const std::string& path, const std::string& name = {}) {
    auto record = PhotoLibraryImport::recordForFile(path, name, false);
    EXPECT_TRUE(record.ok()) << path;
    return record ? library().add(record.value()) : std::string();
  }
  // Returns the path so that a call can be nested in addFile(). Orientation 1 leaves the picture
  // as stored, while 6 turns it, which swaps the sides it is shown with.
  std::string picture(const std::string& name, int w, int h, const std::string& format, int orientation = 1) {
    const auto path = dir_.file(name);
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, format, orientation)) << name;
    return path;
  }

  // Source files lie directly in this folder and the library's own files under "library", which
  // keeps the two apart when a test compares paths.
  TempDir dir_;
};

// Appends without a lock: the news arrives on the library's queue, so changes may be read only
// after runUntilIdle() has let that queue finish.
class RecordingObserver : public PHPhotoLibraryChangeObserver {
 public:
  void photoLibraryDidChange(const PHChange& change) override { changes.push_back(change.details); }
  std::vector<PhotoLibraryChange> changes;
};

TEST_F(PHPhotoLibraryTest, FilesAreMeasuredFromTheirHeaders) {
  VideoFixture portrait;
  portrait.width = 64, portrait.height = 48;
  portrait.transform = {0, 1, -1, 0, 48, 0};  // a quarter turn: shown 48 wide, 64 high
  VideoFixture slow;
  // 60 frames at 120 a second last 0.5 seconds, and the rate is what should earn the high frame
  // rate subtype below.
  slow.fps = 120, slow.frames = 60;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("portrait.mov"), portrait));
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("slow.mp4"), slow));
  ASSERT_TRUE(MediaFixtures::writeAudio(dir_.file("voice.wav"), 1.5));
  // The type is 1 for a picture, 2 for a video and 3 for a sound, which has no size and so expects
  // 0 by 0. turned.jpg is stored 40 by 30 but expected as 30 by 40, so the sizes are those shown,
  // not those stored. d.GIF also covers an upper-case extension.
  struct Case {
    std::string path;
    int64_t type, width, height;
    std::string uti;
    uint64_t subtypes;
  } cases[] = {
      {picture("a.jpg", 40, 30, "jpg"), 1, 40, 30, "public.jpeg", 0},
      {picture("turned.jpg", 40, 30, "jpg", 6), 1, 30, 40, "public.jpeg", 0},
      {picture("b.png", 12, 34, "png"), 1, 12, 34, "public.png", 0},
      {picture("c.heic", 20, 10, "heic"), 1, 20, 10, "public.heic", 0},
      {picture("d.GIF", 8, 6, "gif"), 1, 8, 6, "com.compuserve.gif", 0},
      {dir_.file("portrait.mov"), 2, 48, 64, "com.apple.quicktime-movie", 0},
      {dir_.file("slow.mp4"), 2, 64, 48, "public.mpeg-4", PHAssetMediaSubtypeVideoHighFrameRate},
      {dir_.file("voice.wav"), 3, 0, 0, "com.microsoft.waveform-audio", 0},
  };
  for (const auto& c : cases) {
    PhotoLibraryRecord r;
    // measure() answers an error or nothing, so a false result is the good one. A fresh record for
    // each file keeps one case's values out of the next.
    ASSERT_FALSE(PhotoLibraryImport::measure(c.path, r)) << c.path;
    EXPECT_EQ(r.mediaType, c.type) << c.path;
    EXPECT_EQ(r.pixelWidth, c.width) << c.path;
    EXPECT_EQ(r.pixelHeight, c.height) << c.path;
    EXPECT_EQ(r.uniformTypeIdentifier, c.uti) << c.path;
    EXPECT_EQ(r.mediaSubtypes, c.subtypes) << c.path;
  }
  PhotoLibraryRecord r;
  ASSERT_FALSE(PhotoLibraryImport::measure(dir_.file("slow.mp4"), r));
  // The tolerance of 0.05 seconds is six frames at this rate.
  EXPECT_NEAR(r.duration, 0.5, 0.05);
  std::ofstream(dir_.file("notes.txt")) << "not media";
  // r still holds the values of slow.mp4 here, so only the returned error says that the text file
  // was refused.
  EXPECT_TRUE(PhotoLibraryImport::measure(dir_.file("notes.txt"), r));
}

// Compares pointers, not just identifiers, since callers may hold on to an asset between fetches.
// assetForRecord() is what keeps one object per identifier.
TEST_F(PHPhotoLibraryTest, EveryFetchHandsOutTheSameAssetObjects) {
  const auto a = addFile(picture("a.jpg", 40, 30, "jpg"), "IMG_0001.JPG");
  const auto b = addFile(picture("b.png", 10, 10, "png"));
  auto first = PHAsset::fetchAssetsWithOptions();
  // Asked for as b, a, so the asset at index 0 of the first result is expected at index 1 here:
  // the identifiers' order decides, not the library's.
  auto second = PHAsset::fetchAssetsWithLocalIdentifiers({b, a});
  ASSERT_EQ(first->count(), 2u);
  EXPECT_EQ(first->objectAtIndex(0), second->objectAtIndex(1));
  EXPECT_EQ(first->objectAtIndex(0)->localIdentifier(), a);
  EXPECT_EQ(first->objectAtIndex(0)->valueForKey("filename"), "IMG_0001.JPG");
  // Added without a name, so the source file's own name is kept.
  EXPECT_EQ(first->objectAtIndex(1)->valueForKey("filename"), "b.png");
  EXPECT_FALSE(first->objectAtIndex(0)->valueForKey("title"));
  // The library keeps its own copy, outside wherever the file came from.
  EXPECT_NE(first->objectAtIndex(0)->record().file, dir_.file("a.jpg"));
  EXPECT_TRUE(fs::exists(first->objectAtIndex(0)->record().file));
}

TEST_F(PHPhotoLibraryTest, OptionsFilterByMediaTypeAndSortByCreationDate) {
  VideoFixture clip;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("v.mp4"), clip));
  // Replaces the date before the record is added, so the order depends on these numbers and not on
  // when the files were written.
  auto recordAt = [&](const std::string& path, double date) {
    auto r = PhotoLibraryImport::recordForFile(path, {}, false);
    r.value().creationDate = date;
    return library().add(r.value());
  };
  // Added with the dates 3000, 1000, 2000, so neither the order of adding nor its reverse can pass
  // for a sorted result.
  const auto late = recordAt(picture("late.jpg", 4, 4, "jpg"), 3000);
  const auto early = recordAt(picture("early.jpg", 4, 4, "jpg"), 1000);
  const auto video = recordAt(dir_.file("v.mp4"), 2000);
  auto ids = [](const std::shared_ptr<PHFetchResult<PHAsset>>& r) {
    std::vector<std::string> out;
    for (const auto& a : *r) out.push_back(a->localIdentifier());
    return out;
  };
  // Without sort descriptors the oldest comes first.
  EXPECT_EQ(ids(PHAsset::fetchAssetsWithOptions()), (std::vector<std::string>{early, video, late}));
  PHFetchOptions descending;
  descending.sortDescriptors = {NSSortDescriptor::sortDescriptorWithKey("creationDate", false)};
  EXPECT_EQ(ids(PHAsset::fetchAssetsWithOptions(descending)), (std::vector<std::string>{late, video, early}));
  PHFetchOptions images;
  images.predicate = NSPredicate::predicateWithFormat("mediaType == %ld", 1);
  EXPECT_EQ(ids(PHAsset::fetchAssetsWithOptions(images)), (std::vector<std::string>{early, late}));
  images.predicate = NSPredicate::predicateWithFormat("mediaType == %ld", 2);
  EXPECT_EQ(ids(PHAsset::fetchAssetsWithOptions(images)), (std::vector<std::string>{video}));
  // An unsupported comparison gives an empty predicate, so the caller can tell that the format was
  // not understood.
  EXPECT_FALSE(NSPredicate::predicateWithFormat("mediaType > %ld", 1));
}

// With two assets and one of them selected, limited access sees one. The other three states see
// none, although both assets are still in the library.
TEST_F(PHPhotoLibraryTest, AccessDecidesWhatFetchesSee) {
  const auto a = addFile(picture("a.jpg", 4, 4, "jpg"));
  addFile(picture("b.jpg", 4, 4, "jpg"));
  library().setPermission(PhotoLibraryPermission::Limited);
  library().setLimitedSelection({a});
  auto seen = PHAsset::fetchAssetsWithOptions();
  ASSERT_EQ(seen->count(), 1u);
  EXPECT_EQ(seen->firstObject()->localIdentifier(), a);
  for (auto state : {PhotoLibraryPermission::Denied, PhotoLibraryPermission::Restricted, PhotoLibraryPermission::NotDetermined}) {
    library().setPermission(state);
    EXPECT_EQ(PHAsset::fetchAssetsWithOptions()->count(), 0u) << int(state);
  }
}

// Each row gives a permission, then the status expected without a level and the one at ReadWrite.
// Limited is the row where the two differ; AddOnly has to agree with the answer without a level.
TEST_F(PHPhotoLibraryTest, StatusWithAndWithoutTheAccessLevel) {
  using S = PHAuthorizationStatus;
  const std::pair<PhotoLibraryPermission, std::pair<S, S>> cases[] = {
      {PhotoLibraryPermission::NotDetermined, {S::NotDetermined, S::NotDetermined}},
      {PhotoLibraryPermission::Restricted, {S::Restricted, S::Restricted}},
      {PhotoLibraryPermission::Denied, {S::Denied, S::Denied}},
      {PhotoLibraryPermission::Authorized, {S::Authorized, S::Authorized}},
      {PhotoLibraryPermission::Limited, {S::Authorized, S::Limited}},
  };
  for (const auto& [state, expected] : cases) {
    library().setPermission(state);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), expected.first) << int(state);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite), expected.second) << int(state);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::AddOnly), expected.first) << int(state);
  }
}

// The prompt's Limited settles the permission, so the second request finds it determined and the
// prompt count stays at 1. The two answers still differ, Limited and then Authorized, because the
// second asks without a level.
TEST_F(PHPhotoLibraryTest, ARequestAsksOnlyWhileNothingIsDetermined) {
  library().setPermission(PhotoLibraryPermission::NotDetermined);
  library().setPromptAnswer(PhotoLibraryPermission::Limited);
  std::vector<PHAuthorizationStatus> answers;
  bool offMain = false;
  PHPhotoLibrary::requestAuthorizationForAccessLevel(PHAccessLevel::ReadWrite, [&](PHAuthorizationStatus s) {
    answers.push_back(s);
    offMain = !RunLoop::main().isMainThread();
  });
  // The handlers capture locals by reference, so they have to run before the test goes on to read
  // those locals or returns.
  runUntilIdle();
  PHPhotoLibrary::requestAuthorization([&](PHAuthorizationStatus s) { answers.push_back(s); });
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<PHAuthorizationStatus>{PHAuthorizationStatus::Limited, PHAuthorizationStatus::Authorized}));
  EXPECT_TRUE(offMain);
  EXPECT_EQ(library().promptsShown(), 1);
  EXPECT_EQ(library().permission(), PhotoLibraryPermission::Limited);
}

// One block makes one asset from bytes and one from a file. A single change that lists both
// identifiers, in the order of the requests, shows that they were added in one step.
TEST_F(PHPhotoLibraryTest, ChangesMakeAssetsFromDataAndFilesTogether) {
  auto observer = std::make_shared<RecordingObserver>();
  PHPhotoLibrary::sharedPhotoLibrary().registerChangeObserver(observer);
  const auto jpeg = picture("p.jpg", 30, 20, "jpg");
  std::ifstream in(jpeg, std::ios::binary);
  std::vector<uint8_t> data(std::istreambuf_iterator<char>(in), {});
  std::string fromData, fromFile;
  std::optional<bool> succeeded;
  PHPhotoLibrary::sharedPhotoLibrary().performChanges(
      [&] {
        auto request = PHAssetCreationRequest::creationRequestForAsset();
        PHAssetResourceCreationOptions options;
        // apply() reads the move flag only for a resource that has a file, so it has no effect on
        // one made from data.
        options.setShouldMoveFile(true);
        request->addResourceWithType(PHAssetResourceType::Photo, data, options);
        request->setCreationDate(1717234200);
        // The identifiers are known inside the block, before the assets exist, and must still find
        // them once the change is applied.
        fromData = request->placeholderForCreatedAsset()->localIdentifier();
        fromFile = PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL("file://" + jpeg)
                       ->placeholderForCreatedAsset()
                       ->localIdentifier();
      },
      [&](bool ok, std::optional<NSError>) { succeeded = ok; });
  runUntilIdle();
  // Comparing the optional with true also fails when the completion never ran.
  ASSERT_EQ(succeeded, true);
  auto made = library().record(fromData);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->creationDate, 1717234200);
  EXPECT_EQ(made->pixelWidth, 30);
  // No original filename was given, so the name was made from the data, and its extension shows
  // that the bytes were recognised as a JPEG.
  EXPECT_EQ(fs::path(made->filename).extension(), ".JPG");
  EXPECT_TRUE(library().record(fromFile));
  EXPECT_TRUE(fs::exists(jpeg));  // an image file is copied
  ASSERT_EQ(observer->changes.size(), 1u);
  EXPECT_EQ(observer->changes[0].inserted, (std::vector<std::string>{fromData, fromFile}));
  PHPhotoLibrary::sharedPhotoLibrary().unregisterChangeObserver(observer.get());
}

// The first request is good and comes before the failing one, so an empty library shows that
// nothing is added until each request has become a record.
TEST_F(PHPhotoLibraryTest, AFailedChangeAddsNothing) {
  NSError error;
  const auto jpeg = picture("p.jpg", 3, 2, "jpg");
  EXPECT_FALSE(PHPhotoLibrary::sharedPhotoLibrary().performChangesAndWait(
      [&] {
        PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(jpeg);
        PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(dir_.file("missing.mov"));
      },
      &error));
  EXPECT_EQ(error.domain, PHPhotosErrorDomain);
  EXPECT_TRUE(library().records().empty());
  // The same good picture is now refused on access alone, which apply() checks before it looks at
  // the requests. The error from the first call is overwritten.
  library().setPermission(PhotoLibraryPermission::Denied);
  EXPECT_FALSE(PHPhotoLibrary::sharedPhotoLibrary().performChangesAndWait(
      [&] { PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(jpeg); }, &error));
  EXPECT_EQ(error.code, PHPhotosErrorAccessUserDenied);
  EXPECT_FALSE(PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(jpeg));  // outside a change block
}

// Sets up an album with one asset, a folder with an album inside, and a photo stream album, then
// looks for each through the fetch that should find it and checks that the others stay out.
TEST_F(PHPhotoLibraryTest, CollectionsByTypeSubtypeAndFolder) {
  const auto a = addFile(picture("a.jpg", 4, 4, "jpg"));
  const auto trips = library().albumNamed("Trips");
  library().addToAlbum(trips, a);
  PhotoLibraryAlbum folder;
  folder.title = "Years";
  folder.isFolder = true;
  const auto years = library().addAlbum(folder);
  PhotoLibraryAlbum inside;
  inside.title = "2024";
  // The parent is named by identifier, so the folder has to be added before the album inside it.
  inside.parent = years;
  library().addAlbum(inside);
  PhotoLibraryAlbum stream;
  stream.title = "My Photo Stream";
  stream.subtype = PHAssetCollectionSubtypeAlbumMyPhotoStream;
  library().addAlbum(stream);

  auto smart = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::SmartAlbum, PHAssetCollectionSubtypeAny);
  // At least one, so the test still holds with more smart albums. The first must be the user
  // library, which counts the single asset.
  ASSERT_GE(smart->count(), 1u);
  EXPECT_EQ(smart->firstObject()->assetCollectionSubtype(), PHAssetCollectionSubtypeSmartAlbumUserLibrary);
  EXPECT_EQ(smart->firstObject()->estimatedAssetCount(), 1);
  auto streams = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::Album, PHAssetCollectionSubtypeAlbumMyPhotoStream);
  ASSERT_EQ(streams->count(), 1u);
  EXPECT_EQ(streams->firstObject()->localizedTitle(), "My Photo Stream");

  auto top = PHCollection::fetchTopLevelUserCollectionsWithOptions();
  ASSERT_EQ(top->count(), 2u);  // Trips and the folder; the stream is no user album
  // The list holds base pointers, so the cast is what tells an album from a folder.
  auto album = std::dynamic_pointer_cast<PHAssetCollection>(top->objectAtIndex(0));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->localizedTitle(), "Trips");
  // Reaching the asset through its album gives the same object as fetching it directly.
  EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(*album)->firstObject(), PHAsset::fetchAssetsWithOptions()->firstObject());
  auto list = std::dynamic_pointer_cast<PHCollectionList>(top->objectAtIndex(1));
  ASSERT_TRUE(list);
  EXPECT_EQ(PHCollectionList::fetchCollectionsInCollectionList(*list)->firstObject()->localizedTitle(), "2024");
  // Collections keep their identity between fetches as assets do, through the map in
  // collectionForAlbum().
  EXPECT_EQ(top->objectAtIndex(0), PHCollection::fetchTopLevelUserCollectionsWithOptions()->objectAtIndex(0));
}

TEST_F(PHPhotoLibraryTest, ObserversHearRemovalsAndTheLimitedSelection) {
  const auto a = addFile(picture("a.jpg", 4, 4, "jpg"));
  runUntilIdle();  // the addition's news reaches only observers already listening
  auto observer = std::make_shared<RecordingObserver>();
  PHPhotoLibrary::sharedPhotoLibrary().registerChangeObserver(observer);
  // Has to be set before the queues run, since the picker's main-queue task takes only an answer
  // that is already waiting.
  library().setLimitedPickerAnswer(std::set<std::string>{a});
  PHPhotoLibrary::sharedPhotoLibrary().presentLimitedLibraryPickerFromViewController(nullptr);
  runUntilIdle();
  EXPECT_EQ(library().limitedSelection(), std::set<std::string>{a});
  EXPECT_EQ(library().limitedPickersShown(), 1);
  library().remove(a);
  runUntilIdle();
  // One change for the selection and one for the removal, in that order; the picture added before
  // the observer registered is not among them.
  ASSERT_EQ(observer->changes.size(), 2u);
  EXPECT_TRUE(observer->changes[0].limitedSelectionChanged);
  EXPECT_EQ(observer->changes[1].removed, std::vector<std::string>{a});
  observer.reset();  // held weakly: a gone observer is passed over
  // Nothing is expected of these two calls but that they pass with the observer gone: an unknown
  // identifier to remove, and an addition that does make news.
  library().remove("none");
  addFile(picture("b.jpg", 4, 4, "jpg"));
  runUntilIdle();
}

TEST_F(PHPhotoLibraryTest, TheHostLineAddsListsAndRefusesBadLines) {
  const auto photo = picture("IMG_0001.jpg", 8, 6, "jpg");
  auto answer = PhotoLibraryHostControl::serve(nlohmann::json::parse(
      R"({"library": {"add": {"file": ")" + photo + R"(", "albums": ["Trips"], "created": "2024-06-01T09:30:00Z", "cloud": true}}})"));
  ASSERT_FALSE(answer.error);
  ASSERT_TRUE(answer.line);
  const std::string id = (*answer.line)["library"]["added"];
  auto listed = PhotoLibraryHostControl::list();
  ASSERT_EQ(listed["assets"].size(), 1u);
  EXPECT_EQ(listed["assets"][0]["id"], id);
  // The date went in as text and was kept as seconds, so getting the same text back checks the
  // parsing and the formatting together.
  EXPECT_EQ(listed["assets"][0]["created"], "2024-06-01T09:30:00Z");
  EXPECT_EQ(listed["assets"][0]["cloud"], true);
  EXPECT_EQ(listed["assets"][0]["pixelWidth"], 8);
  bool inTrips = false;
  // Gathered over all the albums, so the test does not depend on where Trips stands in the list.
  for (const auto& a : listed["albums"]) inTrips |= a["title"] == "Trips" && a["assets"] == nlohmann::ordered_json::array({id});
  EXPECT_TRUE(inTrips);
  // Each line is refused for a reason of its own: a file that is not there, an unknown identifier,
  // an unknown state, a wrong type, a date that cannot be read and an unknown key.
  for (const char* bad : {R"({"library": {"add": {"file": "/no/such.jpg"}}})", R"({"library": {"remove": "none"}})",
                          R"({"library": {"permission": "maybe"}})", R"({"library": {"add": {"file": 3}}})",
                          R"({"library": {"add": {"file": "x", "created": "June"}}})", R"({"library": {"shuffle": true}})"})
    EXPECT_TRUE(PhotoLibraryHostControl::serve(nlohmann::json::parse(bad)).error) << bad;
  // The asset from the good line is still the only one, so no refused line added or removed
  // anything.
  EXPECT_EQ(library().records().size(), 1u);
}

}  // namespace
