// Sticker contents, the sticker configuration, the download cache's names and the album
// requests, against a sandbox and a simulated photo library of the test's own.
#include <gtest/gtest.h>

#include "editor/photo/stickers/HXDownloadManager.h"
#include "editor/photo/stickers/HXStickerContent.h"
#include "editor/photo/stickers/HXStickerLibraryFixture.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "editor/photo/stickers/YRPHAssetManager.h"
#include "editor/photo/stickers/YRStickerContent.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"

namespace {
NSURL url(const std::string& text) { return *NSURL::URLWithString(text); }

// The fixture grants library access before each test, so the cases can add and fetch assets
// without going through a permission request.
class HXStickerContentsTest : public HXStickerLibraryFixture {
 protected:
  void SetUp() override {
    HXStickerLibraryFixture::SetUp();
    lib().setPermission(PhotoLibraryPermission::Authorized);
  }
  // Writes a real picture file, turns it into a library record and returns the asset fetched by
  // the identifier that add() gives back. The counter keeps file names apart within a test:
  // p1.jpg, then p2.gif.
  std::shared_ptr<PHAsset> add(int w, int h, const std::string& format = "jpg", bool cloud = false) {
    const auto path = dir.file("p" + std::to_string(++n) + "." + format);
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, format));
    auto record = PhotoLibraryImport::recordForFile(path, {}, false);
    // Set before the record goes to the library, so the asset counts as held in the cloud from the
    // start.
    record.value().cloudOnly = cloud;
    return PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value())})->firstObject();
  }
  int n = 0;
};
}  // namespace

// The first instance stays in use after free(), so its address cannot be taken by the new one and
// the inequality really shows a second object.
TEST_F(HXStickerContentsTest, TheConfigurationIsSharedUntilFreedAndFallsBackToItsColours) {
  auto first = YRConfigTool::shareInstance();
  EXPECT_EQ(YRConfigTool::shareInstance(), first);
  first->setItemMargin(3);
  // Clearing a colour does not leave the getter empty: it answers the default red.
  first->setSelectTitleColor(std::nullopt);
  EXPECT_EQ(first->selectTitleColor(), UIColor::redColor());
  YRConfigTool::free();
  auto fresh = YRConfigTool::shareInstance();
  EXPECT_NE(fresh, first);
  EXPECT_EQ(fresh->itemSize(), CGSizeMake(80, 80));
  EXPECT_EQ(fresh->itemMargin(), 10);
  EXPECT_EQ(fresh->selectTitleColor(), UIColor::redColor());
  EXPECT_EQ(fresh->normalTitleColor(), UIColor::whiteColor());
  EXPECT_EQ(fresh->normalImage(), nullptr);
  EXPECT_EQ(fresh->failureImage(), nullptr);
  // Each instance has a queue of its own under the same label, so work queued on the old one is
  // not shared with the new one.
  EXPECT_NE(fresh->concurrentQueue(), first->concurrentQueue());
  EXPECT_EQ(fresh->concurrentQueue()->label(), "dyr.ConfigTool.queue");
}

TEST_F(HXStickerContentsTest, KindsComeFromTheContentAndTheCacheFormNeverRecordsADownload) {
  struct Case {
    HXStickerSource content;
    YRStickerContentType type;
  };
  // The two file-like URLs mark the edges of the scheme test: FILE in capitals still counts as a
  // file URL, while filex, which merely begins with the same letters, is an ordinary URL. Marker
  // strings and empty content are both Other.
  const Case cases[] = {
      {url("https://example.com/a.png"), YRStickerContentType::URL},
      {url("FILE:///tmp/a.png"), YRStickerContentType::FileURL},
      {url("filex://a"), YRStickerContentType::URL},
      {add(4, 4), YRStickerContentType::Asset},
      {std::string("HXStickerContentAllAlbum"), YRStickerContentType::Other},
      {std::monostate{}, YRStickerContentType::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(YRStickerContent::stickerContentWithContent(c.content)->type(), c.type);

  auto downloading = YRStickerContent::stickerContentWithContent(url("https://example.com/a.png"));
  downloading->setState(YRStickerContentStateDownloading);
  downloading->setProgress(0.5f);
  // Asking for the cache form changes the sticker too: its own state falls back to None, as the
  // next check shows. A saved form can therefore never claim a download that nobody is running
  // after a restore.
  const auto form = downloading->dictionary();
  EXPECT_EQ(downloading->state(), YRStickerContentStateNone);
  EXPECT_EQ(form.YRStickerContent_state, YRStickerContentStateNone);
  auto restored = YRStickerContent::initWithDictionary(form);
  EXPECT_EQ(restored->state(), YRStickerContentStateNone);
  // The progress of 0.5 set above is not carried over; a restored sticker starts again from 0.
  EXPECT_EQ(restored->progress(), 0);
  EXPECT_EQ(restored->type(), YRStickerContentType::URL);
  // Content that is empty gives a form without a content entry, not a failure.
  EXPECT_FALSE(YRStickerContent::stickerContentWithContent(std::monostate{})->dictionary().YRStickerContent_content);

  auto tab = HXStickerContent::stickerContentWithTitle("Mine", {std::string("HXStickerContentDefaultSticker")});
  EXPECT_EQ(tab->title(), "Mine");
  EXPECT_EQ(tab->contents().size(), 1u);
}

TEST_F(HXStickerContentsTest, CacheNamesNeverMakeFoldersAndStayWithinTheNameLimit) {
  auto manager = HXDownloadManager::shareHXDownloadManager();
  const NSURL slashy = url("http://127.0.0.1:8080/s?x=??");  // standard Base64 holds "/"
  // The part before the letters has 22 characters, so the URL has 22 + 278 = 300. Base64 would
  // make 400 characters of it, more than the 255 that common file systems allow in a name.
  const NSURL longURL = url("http://127.0.0.1:8080/" + std::string(278, 'a'));
  ASSERT_EQ(longURL.absoluteString.size(), 300u);
  EXPECT_EQ(HXDownloadManager::sandboxNameWithURL(slashy).find('/'), std::string::npos);
  // The 28 bytes become 40 characters, the last two being padding. An underscore stands wherever
  // standard Base64 would put a slash, which a path would read as a folder boundary.
  EXPECT_EQ(HXDownloadManager::sandboxNameWithURL(slashy), "aHR0cDovLzEyNy4wLjAuMTo4MDgwL3M_eD0_Pw==");
  // A long URL gets a name of fixed length in place of its Base64 form.
  EXPECT_EQ(HXDownloadManager::sandboxNameWithURL(longURL).size(), 64u);
  // The name has to be the same on every call, or a stored file would not be found again.
  EXPECT_EQ(HXDownloadManager::sandboxNameWithURL(longURL), HXDownloadManager::sandboxNameWithURL(longURL));

  // Both kinds of name go through the same round: a miss, a file written at the computed path,
  // then a hit with the same bytes.
  for (const auto& u : {slashy, longURL}) {
    EXPECT_FALSE(manager->dataFromSandboxWithURL(u));
    ASSERT_TRUE(NSFileManager::defaultManager().createFileAtPath(HXDownloadManager::sandboxPathWithURL(u), {1, 2, 3}));
    EXPECT_EQ(manager->dataFromSandboxWithURL(u), (std::vector<uint8_t>{1, 2, 3})) << u.absoluteString;
  }
  // An empty file is no copy: it goes.
  const NSURL empty = url("http://127.0.0.1:8080/empty");
  ASSERT_TRUE(NSFileManager::defaultManager().createFileAtPath(HXDownloadManager::sandboxPathWithURL(empty)));
  // The lookup itself removes the file, so the existence check has to follow it.
  EXPECT_FALSE(manager->dataFromSandboxWithURL(empty));
  EXPECT_FALSE(NSFileManager::defaultManager().fileExistsAtPath(HXDownloadManager::sandboxPathWithURL(empty)));

  HXDownloadManager::hx_clearCached();
  // Taking value() needs the folder to be listed, so clearing must leave the folder usable and
  // empty.
  EXPECT_TRUE(NSFileManager::defaultManager().contentsOfDirectoryAtPath(HXDownloadManager::cacheFolder()).value().empty());
  EXPECT_FALSE(manager->dataFromSandboxWithURL(slashy));
  EXPECT_EQ(HXDownloadManager::cacheFolder(), NSSandbox::caches() + "/HXDownloadManager");
}

TEST_F(HXStickerContentsTest, ReadyStickersReadTheirBytesAndPicturesOthersAnswerNilAtOnce) {
  const std::string file = dir.file("sticker one.png");
  ASSERT_TRUE(VNTestMedia::writePicture(file, 20, 10, "png"));
  const auto bytes = *readFileBytes(file);
  // The URL spells the space as %20 while the file on disk has a real space, so the path must be
  // decoded before reading.
  auto local = YRStickerContent::stickerContentWithContent(url("file://" + std::string(dir.file("sticker%20one.png"))));
  const NSURL remoteURL = url("https://example.com/s.png");
  // The bytes are put where the download cache looks for this URL, so the remote sticker can be
  // read without a network request.
  ASSERT_TRUE(NSFileManager::defaultManager().createFileAtPath(HXDownloadManager::sandboxPathWithURL(remoteURL), bytes));
  auto remote = YRStickerContent::stickerContentWithContent(remoteURL);

  std::vector<std::string> answers;
  for (auto& sticker : {local, remote}) {
    sticker->yr_getData([&](std::optional<std::vector<uint8_t>> d) { answers.push_back(d ? "data" : "nil"); });
    sticker->yr_getImage([&](std::shared_ptr<UIImage> i, bool) { answers.push_back(i ? "image" : "nil"); });
  }
  // Two stickers with two requests each give four nil answers, and no queue has been run yet: a
  // sticker that is not ready calls back before the request returns.
  EXPECT_EQ(answers, (std::vector<std::string>{"nil", "nil", "nil", "nil"})) << "not ready: at once";

  answers.clear();
  for (auto& sticker : {local, remote}) {
    sticker->setState(YRStickerContentStateReady);
    sticker->yr_getImageAndData([&](const std::vector<uint8_t>& d, std::shared_ptr<UIImage> i) {
      // Decoded to fill a square of the screen's longer side: twice as wide as high, as drawn.
      answers.push_back(d == bytes && i && std::abs(i->size().width - 2 * i->size().height) < 1e-6 ? "both" : "wrong");
    });
  }
  // For ready stickers the callback must not run inside the call; it comes only once the queues
  // are run.
  EXPECT_TRUE(answers.empty());
  runUntilIdle();  // waits out the work queue too
  EXPECT_EQ(answers, (std::vector<std::string>{"both", "both"}));
}

TEST_F(HXStickerContentsTest, AlbumPicturesAreAskedWithTheirShorterSideAtTheWidth) {
  struct Case {
    double pw, ph;
    CGSize target;
  };
  // The shorter side becomes 80 and the longer keeps the ratio: 4000 x 3000 gives 4000 * 80 / 3000
  // = 106.67 by 80. The portrait case mirrors it, and a square gets 80 both ways.
  for (const auto& c : {Case{4000, 3000, {80 * 4.0 / 3, 80}}, Case{3000, 4000, {80, 80 * 4.0 / 3}},
                        Case{500, 500, {80, 80}}}) {
    const CGSize t = YRPHAssetManager::targetSizeWithPixelSize(c.pw, c.ph, 80);
    EXPECT_NEAR(t.width, c.target.width, 1e-9);
    EXPECT_NEAR(t.height, c.target.height, 1e-9);
  }
  // A picture of 40 x 30 asked at width 8 arrives filling 10.67 x 8.
  std::vector<std::pair<int, bool>> got;
  // A request that is really made returns an identifier other than 0; 0 is the answer when nothing
  // was asked.
  EXPECT_NE(YRPHAssetManager::yr_GetPhotoWithAsset(add(40, 30), 8, [&](std::shared_ptr<UIImage> image,
                                                                      const std::optional<PHImageResultInfo>&, bool degraded) {
    // A missing picture is recorded as height 0, so it cannot pass for a real result below.
    got.emplace_back(image ? int(image->CGImage()->height()) : 0, degraded);
  }, nullptr), 0);
  runUntilIdle();
  ASSERT_FALSE(got.empty());
  // Only the last answer is fixed, because degraded pictures may come before it. The shorter side
  // of 30 is scaled to 8.
  EXPECT_EQ(got.back(), std::make_pair(8, false));
  EXPECT_GE(got.back().first, 8);
  // A null asset is accepted together with null callbacks, and no request is made.
  EXPECT_EQ(YRPHAssetManager::yr_GetPhotoWithAsset(nullptr, 8, nullptr, nullptr), 0);
}

// An asset with a side of 0 has no shape to scale, so the call must answer by itself without
// turning to the library.
TEST_F(HXStickerContentsTest, AnAssetWithoutPixelsIsNotAskedFor) {
  auto asset = add(4, 4);
  auto record = *lib().record(asset->localIdentifier());
  // The copy is added without an identifier and is then fetched by the one add() returns.
  record.localIdentifier.clear();
  record.pixelWidth = 0;
  auto flat = PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record)})->firstObject();
  ASSERT_EQ(flat->pixelWidth(), 0);
  bool answered = false;
  EXPECT_EQ(YRPHAssetManager::yr_GetPhotoWithAsset(flat, 80, [&](std::shared_ptr<UIImage> image,
                                                                const std::optional<PHImageResultInfo>& info, bool) {
    answered = true;
    EXPECT_EQ(image, nullptr);
    EXPECT_FALSE(info);
  }, nullptr), 0);
  // No queue is run in between, so the empty answer has arrived by the time the call returns.
  EXPECT_TRUE(answered);
}

TEST_F(HXStickerContentsTest, AGifIsAskedAsFirstImportedAndACloudAssetOnceMoreWithTheNetwork) {
  auto gif = add(6, 6, "gif", true);
  ASSERT_TRUE(YRPHAssetManager::yr_IsGif(gif));
  ASSERT_TRUE(VNTestMedia::writePicture(dir.file("edit.png"), 5, 5, "png"));
  // The edited version is a PNG, so the first three bytes of the answer tell which version was
  // delivered.
  lib().setEditedFile(gif->localIdentifier(), dir.file("edit.png"));
  // The first download fails; the second, whose progress the caller hears, gets through.
  lib().setDownloadsFail(true);
  std::vector<std::string> answers;
  std::vector<double> progress;
  YRPHAssetManager::yr_GetPhotoDataWithAsset(
      gif,
      [&](std::optional<std::vector<uint8_t>> data, const std::optional<PHImageResultInfo>&, bool) {
        // Reads three bytes without checking the length, which holds for the pictures written
        // here.
        answers.push_back(!data ? "nil" : std::string(data->begin(), data->begin() + 3));
      },
      [&](double p, const std::optional<NSError>&, bool*, const PHImageResultInfo&) {
        progress.push_back(p);
        // Switching failures off from inside the progress callback lets the running second request
        // succeed. The first request reports no progress, so it has already failed by then.
        lib().setDownloadsFail(false);
      });
  advance(4);
  // Exactly one answer: the failed first attempt stays hidden from the caller.
  EXPECT_EQ(answers, (std::vector<std::string>{"GIF"})) << "the original, not the edited PNG";
  EXPECT_FALSE(progress.empty());

  // Held in the cloud and the download fails: one more request, then nil.
  auto far = add(8, 6, "jpg", true);
  lib().setDownloadsFail(true);
  answers.clear();
  YRPHAssetManager::yr_GetPhotoDataWithAsset(
      far, [&](std::optional<std::vector<uint8_t>> data, const std::optional<PHImageResultInfo>&, bool) {
        answers.push_back(data ? "data" : "nil");
      }, nullptr);
  advance(4);
  // Two failed attempts still end in a single nil, so a caller can count on one completion.
  EXPECT_EQ(answers, (std::vector<std::string>{"nil"}));

  answers.clear();
  YRPHAssetManager::yr_GetPhotoDataWithAsset(nullptr, [&](std::optional<std::vector<uint8_t>> data,
                                                          const std::optional<PHImageResultInfo>& info, bool) {
    answers.push_back(data || info ? "something" : "nil");
  }, nullptr);
  // A null asset is answered before the call returns, with neither data nor info.
  EXPECT_EQ(answers, (std::vector<std::string>{"nil"}));
}

TEST_F(HXStickerContentsTest, AnAssetStickerCompletesOnceWithTheFinalPicture) {
  auto sticker = YRStickerContent::stickerContentWithContent(add(400, 300));
  sticker->setState(YRStickerContentStateReady);
  std::vector<bool> degraded;
  // This form passes on every picture the library delivers, with its degraded flag, so the
  // callback may run more than once.
  sticker->yr_getImage([&](std::shared_ptr<UIImage> image, bool d) {
    EXPECT_NE(image, nullptr);
    degraded.push_back(d);
  });
  int completions = 0;
  // The combined form needs the data and the final picture, so it must skip the degraded one and
  // complete once.
  sticker->yr_getImageAndData([&](const std::vector<uint8_t>& data, std::shared_ptr<UIImage> image) {
    ++completions;
    EXPECT_FALSE(data.empty());
    // The source is 400 x 300; a width of at least 300 rules out a small preview.
    EXPECT_GE(image->CGImage()->width(), 300u);
  });
  advance(1);
  EXPECT_EQ(degraded, (std::vector<bool>{true, false})) << "the library answers degraded first";
  EXPECT_EQ(completions, 1);
}
