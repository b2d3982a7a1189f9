// The sticker bar against a temporary folder tree and a simulated photo library of the
// test's own: what each kind of source lists, the access prompt, the display it builds and
// the bar made again from its cache.
#include "editor/photo/stickers/HXStickerBar.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "editor/photo/stickers/HXStickerBarDelegate.h"
#include "editor/photo/stickers/HXStickerContent.h"
#include "editor/photo/stickers/HXStickerLibraryFixture.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHCollection.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"

namespace fs = std::filesystem;

namespace {
using Resources = HXStickerBar::Resources;

// The title is optional so that tests can build untitled resources, which the bar has to skip.
std::shared_ptr<HXStickerContent> tab(std::optional<std::string> title, std::vector<HXStickerSource> contents) {
  return HXStickerContent::stickerContentWithTitle(std::move(title), std::move(contents));
}
// Dereferences the parse result unchecked, so the text must be a valid URL.
HXStickerSource url(const std::string& text) { return *NSURL::URLWithString(text); }
HXStickerSource text(const std::string& t) { return t; }

// Records the pictures it is handed, so a test can count the calls and compare the objects.
class Delegate : public HXStickerBarDelegate {
 public:
  std::vector<std::shared_ptr<UIImage>> images;
  std::optional<Done> hx_stickerBar(HXStickerBar&, const std::shared_ptr<UIImage>& image) override {
    // The comma runs push_back first and then returns done, which marks the optional operation as
    // answered.
    return images.push_back(image), done;
  }
};

class HXStickerBarTest : public HXStickerLibraryFixture {
 protected:
  void SetUp() override {
    HXStickerLibraryFixture::SetUp();
    // Access is granted by default, so listing tests meet no prompt; the tests about prompting set
    // their own permission afterwards.
    lib().setPermission(PhotoLibraryPermission::Authorized);
  }

  // A picture (or a video record) in the library, made at `date`, in the regular albums named.
  std::string add(double date, const std::vector<std::string>& albums = {}, bool video = false) {
    PhotoLibraryRecord record;
    if (video) {
      // The value that the video fetch below asks for. The record needs no file on disk, because
      // the tests list it but do not play it.
      record.mediaType = 2;
      record.duration = 1;
    } else {
      // The counter gives each picture a file name of its own, so a later call does not overwrite
      // an earlier one.
      const auto path = dir.file("p" + std::to_string(++n) + ".png");
      EXPECT_TRUE(VNTestMedia::writePicture(path, 4, 4, "png"));
      record = PhotoLibraryImport::recordForFile(path, {}, false).value();
    }
    // Replaces whatever date the import gave, so the newest-first order is decided by the test's
    // numbers.
    record.creationDate = date;
    return lib().add(record, albums);
  }
  std::string file(const std::string& name, const std::string& body = "x") {
    const fs::path path = dir.file(name);
    // Creates missing parents, so "mixed/sub/e.png" works in one call. The stream is a temporary
    // that closes at the end of its statement, so the text is written before the path is returned.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << body;
    return path.string();
  }
  // What a source list gives, one word per sticker: a file URL's name, an asset's date, or the URL.
  std::vector<std::string> listed(std::vector<HXStickerSource> contents) {
    // Making the bar starts a load of its own; setupStickerData is then called once more with a
    // completion that catches the raw lists.
    auto bar = HXStickerBar::initWithFrame(CGRectMake(0, 0, 390, 404), Resources{tab("t", std::move(contents))});
    std::vector<std::string> titles;
    HXStickerBar::Stickers stickers;
    // The completion writes to locals by reference, so the queues are run until idle before these
    // are read or go out of scope.
    bar->setupStickerData([&](const auto& t, const auto& s) { titles = t, stickers = s; });
    runUntilIdle();
    // The title has to arrive even when its sources give nothing.
    EXPECT_EQ(titles, std::vector<std::string>{"t"});
    std::vector<std::string> words;
    // Guards stickers[0]: if no list came back, the result is empty and the test fails by
    // comparison instead of reading out of range.
    for (const auto& sticker : stickers.empty() ? std::vector<HXStickerSource>{} : stickers[0]) {
      // A URL with the exact scheme "file" is shortened to its name, which keeps the temporary
      // folder's path out of the expectations. Any other URL is shown whole, so "files:" can be
      // seen to pass unchanged.
      if (const auto* u = std::get_if<NSURL>(&sticker))
        words.push_back(u->scheme == "file" ? "file:" + fs::path(u->path).filename().string() : u->absoluteString);
      else if (const auto* a = std::get_if<std::shared_ptr<PHAsset>>(&sticker))
        words.push_back("asset@" + std::to_string(int((*a)->creationDate())));
      else
        words.push_back("?");
    }
    return words;
  }
  // Returns with loading finished and the bar in a window. Its bottom edge is at 440 + 404 = 844,
  // where the layout check expects a 34 point inset.
  std::shared_ptr<HXStickerBar> make(Resources resources) {
    auto bar = HXStickerBar::initWithFrame(CGRectMake(0, 440, 390, 404), std::move(resources));
    window()->addSubview(bar);
    runUntilIdle();
    return bar;
  }
  static std::vector<std::string> titlesOf(const YRStickerDisplayView& display) {
    std::vector<std::string> out;
    // A missing title shows up as "(nil)", so it cannot be mistaken for an empty one.
    for (const auto& t : display.titles()) out.push_back(t->title().value_or("(nil)"));
    return out;
  }

  int n = 0;
};
}  // namespace

TEST_F(HXStickerBarTest, EachKindOfSourceListsItsStickers) {
  const std::string root = "file://" + dir.path();
  // Three of these must be left out, each for its own reason: c.txt by extension, .d.png as
  // hidden, and sub/e.png because folders are not searched in depth.
  file("mixed/A.PNG"), file("mixed/b.gif"), file("mixed/c.txt"), file("mixed/.d.png"), file("mixed/sub/e.png");
  // Byte order would give 1, 10, 2, B, a; the expected order is 1, 2, 10, a, B.
  file("numbers/1.png"), file("numbers/10.png"), file("numbers/2.png"), file("numbers/B.jpeg"), file("numbers/a.JPG");
  file("notes.txt", "not a picture");
  // Links inside the folder stay; links out of it (to a file, by "..", to a folder) do not.
  file("linked/in.png"), file("away/out.png");
  fs::create_symlink(dir.file("linked/in.png"), dir.file("linked/inner.png"));
  fs::create_symlink(dir.file("away/out.png"), dir.file("linked/out.png"));
  // A relative target is resolved from the link's own folder, so ".." leads out of "linked" just
  // as the absolute link does.
  fs::create_symlink("../away/out.png", dir.file("linked/up.png"));
  // A folder behind a picture's name: it passes the extension test, so only the containment rule
  // keeps it out.
  fs::create_symlink(dir.file("away"), dir.file("linked/folder.png"));
  PhotoLibraryAlbum album;
  album.title = "Trips";
  lib().addAlbum(album);
  // The same record is reused with an empty title, which makes a second album for the case where
  // no name follows the prefix.
  album.title = "";
  const auto unnamed = lib().addAlbum(album);
  // Added out of date order, so a correct listing has to sort. The picture dated 200 is in no
  // named album and the one dated 250 is a video; neither may appear under "Trips".
  add(100, {"Trips"}), add(300, {"Trips"}), add(200), add(250, {}, true);
  // This picture also belongs to the whole library, so the all-images case expects it last, as the
  // oldest.
  lib().addToAlbum(unnamed, add(50));
  PHFetchOptions videos;
  videos.predicate = NSPredicate::predicateWithFormat("mediaType == %ld", 2);
  auto video = PHAsset::fetchAssetsWithOptions(videos)->firstObject();
  // Whichever album comes first will do: the expectation is built from the date of the asset
  // actually found.
  auto picture = PHAsset::fetchAssetsInAssetCollection(
      *PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::Album, PHAssetCollectionSubtypeAny)
           ->firstObject())->firstObject();
  // Both assets are dereferenced in the cases below, so the test stops here if either is missing.
  ASSERT_TRUE(video && picture);

  struct Case {
    const char* what;
    std::vector<HXStickerSource> contents;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a folder keeps its visible pictures", {url(root + "/mixed")}, {"file:A.PNG", "file:b.gif"}},
      {"numbers by value, letters without case", {url(root + "/numbers/")},
       {"file:1.png", "file:2.png", "file:10.png", "file:a.JPG", "file:B.jpeg"}},
      {"a single file is taken whatever it is", {url(root + "/notes.txt")}, {"file:notes.txt"}},
      {"FILE is a local path", {url("FILE://" + dir.path() + "/mixed")}, {"file:A.PNG", "file:b.gif"}},
      {"files: is a local path too, kept as given", {url("files:" + dir.path() + "/notes.txt")},
       {"files:" + dir.path() + "/notes.txt"}},
      {"a missing path gives nothing", {url(root + "/nothing-here")}, {}},
      {"links are listed only while they stay inside the folder", {url(root + "/linked")},
       {"file:in.png", "file:inner.png"}},
      {"a remote URL is one sticker", {url("https://example.com/s.png")}, {"https://example.com/s.png"}},
      {"the whole library: images, newest first", {text("HXStickerContentAllAlbum")},
       {"asset@300", "asset@200", "asset@100", "asset@50"}},
      {"an album by name, newest first", {text("HXStickerContentCustomAlbumTrips")}, {"asset@300", "asset@100"}},
      {"no name matches only the untitled album", {text("HXStickerContentCustomAlbum")}, {"asset@50"}},
      {"an unknown album gives nothing", {text("HXStickerContentCustomAlbumNowhere")}, {}},
      {"image assets only", {picture, video}, {"asset@" + std::to_string(int(picture->creationDate()))}},
      {"other strings and nothing give nothing", {text("stickers"), HXStickerSource{}}, {}},
      {"the bundle's stickers", {text("HXStickerContentDefaultSticker")}, {"file:1@2x.png", "file:2@2x.png", "file:3@2x.png"}},
      {"sources add up in order", {url("https://example.com/s.png"), url(root + "/notes.txt")},
       {"https://example.com/s.png", "file:notes.txt"}},
  };
  // One shared library and folder tree serves the whole table, since listing changes neither. The
  // case's text is printed on failure to tell which row broke.
  for (const auto& c : cases) EXPECT_EQ(listed(c.contents), c.want) << c.what;
}

TEST_F(HXStickerBarTest, OnlyTitledResourcesBecomeTabsAndAnEmptyOneKeepsItsPage) {
  // The folder exists but holds no picture, which gives a tab with zero stickers rather than a
  // missing path.
  file("empty/readme.txt");
  struct Case {
    const char* what;
    Resources resources;
    std::vector<std::string> titles;
    std::vector<size_t> counts;
  };
  // The second row mixes a missing title, an empty title and a null resource with one good tab, so
  // a single tab with the bundle's 3 stickers must remain.
  const Case cases[] = {
      {"no resources", {}, {}, {}},
      {"untitled and empty titles are skipped",
       {tab(std::nullopt, {text("HXStickerContentDefaultSticker")}), tab("", {text("HXStickerContentDefaultSticker")}),
        nullptr, tab("Mine", {text("HXStickerContentDefaultSticker")})},
       {"Mine"}, {3}},
      {"a tab whose sources give nothing", {tab("Empty", {url("file://" + dir.path() + "/empty")}),
       tab("Default", {text("HXStickerContentDefaultSticker")})}, {"Empty", "Default"}, {0, 3}},
  };
  for (const auto& c : cases) {
    auto bar = make(c.resources);
    auto display = bar->stickerDisplayView();
    ASSERT_TRUE(display) << c.what << ": the display is built even with nothing to show";
    EXPECT_EQ(bar->allStickerTitles(), c.titles) << c.what;
    EXPECT_EQ(titlesOf(*display), c.titles) << c.what;
    // One count per page: {0, 3} shows that the empty tab keeps its page and does not shift the
    // next tab's stickers onto it.
    std::vector<size_t> counts;
    for (const auto& page : display->contents()) counts.push_back(page.size());
    EXPECT_EQ(counts, c.counts) << c.what;
    // The strip of titles exists only when there is a tab to show in it.
    EXPECT_EQ(display->titleCollectionView() != nullptr, !c.titles.empty()) << c.what;
    bar->removeFromSuperview();
  }
}

TEST_F(HXStickerBarTest, TheLibraryIsAskedOnlyForLibrarySourcesWhileNothingIsDecided) {
  // Two pictures, so a granted library page counts 2 and a refused one 0.
  add(10), add(20);
  using P = PhotoLibraryPermission;
  struct Case {
    const char* what;
    // The permission is the state before the bar is made; the answer matters only in rows that
    // expect a prompt.
    P permission, answer;
    Resources resources;
    int prompts;
    bool shown;
    std::vector<size_t> counts;
  };
  const Resources bundle = {tab("默认", {text("HXStickerContentDefaultSticker")})};
  const Resources album = {tab("默认", {text("HXStickerContentDefaultSticker")}), tab("相册", {text("HXStickerContentAllAlbum")})};
  // The library source sits in an untitled tab, which gets no page and so must not lead to a
  // prompt.
  const Resources untitledAlbum = {tab("", {text("HXStickerContentAllAlbum")}), tab("默认", {text("HXStickerContentDefaultSticker")})};
  const Case cases[] = {
      {"bundle stickers only: no prompt, loading starts", P::NotDetermined, P::Denied, bundle, 0, true, {3}},
      {"an untitled album source is not counted", P::NotDetermined, P::Denied, untitledAlbum, 0, true, {3}},
      {"refused in the prompt: the bar stays empty", P::NotDetermined, P::Denied, album, 1, false, {}},
      {"granted in the prompt: everything loads", P::NotDetermined, P::Authorized, album, 1, true, {3, 2}},
      {"refused earlier: loads, the album page is empty", P::Denied, P::Authorized, album, 0, true, {3, 0}},
      {"a custom album asks too", P::NotDetermined, P::Restricted, {tab("a", {text("HXStickerContentCustomAlbumX")})}, 1,
       false, {}},
  };
  for (const auto& c : cases) {
    // Set anew for each row, so a decision made in an earlier row's prompt does not carry over.
    lib().setPermission(c.permission);
    lib().setPromptAnswer(c.answer);
    // The library's counter runs on through the table, so each row looks at the difference.
    const int before = lib().promptsShown();
    auto bar = make(c.resources);
    EXPECT_EQ(lib().promptsShown() - before, c.prompts) << c.what;
    auto display = bar->stickerDisplayView();
    // make() has already run the queues until idle, so a missing display means that none was
    // built, not that it is still on its way.
    EXPECT_EQ(display != nullptr, c.shown) << c.what;
    if (display) {
      std::vector<size_t> counts;
      for (const auto& page : display->contents()) counts.push_back(page.size());
      EXPECT_EQ(counts, c.counts) << c.what;
    }
    // Two views from customInit, the blur and the button, plus the display when there is one.
    EXPECT_EQ(bar->subviews().size(), c.shown ? 3u : 2u) << c.what << ": the blur and the button stay";
    bar->removeFromSuperview();
  }
}

TEST_F(HXStickerBarTest, TheDisplayIsSetUpAndHandsTheTappedPictureOn) {
  auto delegate = std::make_shared<Delegate>();
  auto bar = make({tab("默认", {text("HXStickerContentDefaultSticker")})});
  // Set after loading, which is early enough: the bar looks its delegate up at the moment of the
  // tap. It holds it weakly, so the local variable keeps it alive.
  bar->setDelegate(delegate);
  auto display = bar->stickerDisplayView();
  ASSERT_TRUE(display);
  EXPECT_EQ(bar->myHeight(), 404);
  EXPECT_EQ(bar->concurrentQueue()->label(), "com.HXStickerBar.concurrentQueue");
  EXPECT_EQ(bar->subviews().back(), display) << "on top of the blur and the button";
  EXPECT_EQ(display->frame(), CGRectMake(0, 0, 390, 404 - 34)) << "above the bar's bottom inset once laid out";
  EXPECT_EQ(display->itemSize(), CGSizeMake(80, 80));
  EXPECT_EQ(display->itemMargin(), 10);
  EXPECT_EQ(display->normalTitleColor(), UIColor::whiteColor());
  EXPECT_EQ(display->selectTitleColor(), (UIColor{52 / 255.0, 230 / 255.0, 92 / 255.0, 1}));
  EXPECT_TRUE(display->normalImage()) << "StickerDisplayPlaceholder.png is in the bundle";
  EXPECT_TRUE(display->failureImage()) << "StickerDisplayFail.png is in the bundle";

  // Two by two pixels of four bytes each make the 16 bytes.
  auto picture = UIImage::imageWithCGImage(CGImage::withPixels(2, 2, std::vector<uint8_t>(16, 255)));
  // Calls the display's selection directly, without a touch. The three data bytes stop at the bar;
  // only the picture is passed to the delegate.
  display->didSelectData({1, 2, 3}, picture, 0);
  ASSERT_EQ(delegate->images.size(), 1u);
  EXPECT_EQ(delegate->images[0], picture);
  // No selection stays behind once the picture has been handed on, so nothing remains marked.
  EXPECT_FALSE(display->selectIndexPath());
}

TEST_F(HXStickerBarTest, ABarFromTheCacheShowsTheSameTabsAndStatesWithoutLoading) {
  // The queues have not run yet, so this bar is still loading and has no cache to give.
  EXPECT_FALSE(HXStickerBar::initWithFrame(CGRectMake(0, 0, 390, 404))->cacheResources()) << "no display yet";
  add(10);
  lib().setPermission(PhotoLibraryPermission::NotDetermined);
  // The first bar goes through a granted prompt, which gives the counter something to compare with
  // later.
  lib().setPromptAnswer(PhotoLibraryPermission::Authorized);
  auto first = make({tab("默认", {text("HXStickerContentDefaultSticker")}), tab("相册", {text("HXStickerContentAllAlbum")}),
                     tab("Web", {url("https://127.0.0.1:1/a.png")})});
  ASSERT_TRUE(first->stickerDisplayView());
  // A reference into the first bar's display. It stays valid to the end because `first` keeps the
  // bar, and the bar its display, even after leaving the window.
  auto& pages = first->stickerDisplayView()->contents();
  ASSERT_EQ(pages.size(), 3u);
  // One failed and one running sticker, since the cache treats them differently: a failure is
  // kept, a running download starts over.
  pages[0][2]->setState(YRStickerContentStateFailed);
  pages[2][0]->setState(YRStickerContentStateDownloading);
  std::vector<std::vector<int64_t>> kept;
  for (const auto& page : pages) {
    kept.emplace_back();
    // The expected states are noted with a running download written as 0, the value of an idle
    // sticker.
    for (const auto& c : page) kept.back().push_back(c->state() == YRStickerContentStateDownloading ? 0 : c->state());
  }
  // Taken after the states were changed, because the cache describes the display as it is now.
  const auto cache = first->cacheResources();
  ASSERT_TRUE(cache);
  first->removeFromSuperview();

  const int prompts = lib().promptsShown();
  // Access is undecided again, so a bar that tried to load its album would raise the prompt
  // counter.
  lib().setPermission(PhotoLibraryPermission::NotDetermined);
  file("later/1.png");
  auto again = HXStickerBar::initWithFrame(CGRectMake(0, 440, 390, 404), *cache);
  // Read without running the queues: the display has to exist when initWithFrame returns.
  auto display = again->stickerDisplayView();
  ASSERT_TRUE(display) << "built at once";
  EXPECT_EQ(lib().promptsShown(), prompts) << "no prompt";
  // The lists are filled only by loading, so empty titles here show that the tabs came from the
  // cache alone.
  EXPECT_TRUE(again->allStickerTitles().empty()) << "nothing listed";
  EXPECT_EQ(titlesOf(*display), (std::vector<std::string>{"默认", "相册", "Web"}));
  std::vector<std::vector<int64_t>> states;
  for (const auto& page : display->contents()) {
    states.emplace_back();
    for (const auto& c : page) states.back().push_back(c->state());
  }
  EXPECT_EQ(states, kept) << "a running download is not kept";
  // Spelled out beside the comparison, so the two special states are checked against fixed values
  // and not just against a list computed above.
  EXPECT_EQ(states[0][2], YRStickerContentStateFailed);
  EXPECT_EQ(states[2][0], YRStickerContentStateNone);
  ASSERT_TRUE(std::holds_alternative<std::shared_ptr<PHAsset>>(display->contents()[1][0]->content()));
  // The very same asset object is expected, so the cache passes on what was already fetched and
  // does not look it up again.
  EXPECT_EQ(std::get<std::shared_ptr<PHAsset>>(display->contents()[1][0]->content()),
            std::get<std::shared_ptr<PHAsset>>(pages[1][0]->content()));
}
