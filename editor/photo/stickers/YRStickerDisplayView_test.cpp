// The sticker display against a loopback server and sticker files of the test's own: the
// tabs and their colours while the pages move, the cache, the grids' spacing, the sticker
// cells' load states, the long-press preview and its placement, and the progress ring.
#include "editor/photo/stickers/YRStickerDisplayView.h"

#include <cmath>
#include <map>
#include <mutex>

#include <gtest/gtest.h>
#include <httplib.h>

#include "editor/photo/bars/HXEditCollectionView.h"
#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/bars/UIColorTransformColor.h"
#include "editor/photo/stickers/HXDownloadManager.h"
#include "editor/photo/stickers/HXStickerProgressView.h"
#include "editor/photo/stickers/YRCollectionViewCell.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "editor/photo/stickers/YRDataImageView.h"
#include "editor/photo/stickers/YRImageCollectionViewCell.h"
#include "editor/photo/stickers/YRTitleCollectionViewCell.h"
#include "platform/device/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// Parses the text and dereferences the result without a check, so it is only for text that forms a
// valid URL.
NSURL url(const std::string& text) { return *NSURL::URLWithString(text); }

// Makes an opaque picture of one colour, four bytes a pixel. The tests also use such pictures as
// markers: the placeholder and the failure image are compared by pointer, so a cell must hand back
// the very object the configuration holds.
std::shared_ptr<UIImage> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, rgba));
}

// A picture's size in pixels, "WxH".
std::string pixels(const std::shared_ptr<UIImage>& image) {
  if (!image) return "none";
  const CGSize s = image->size();
  return std::to_string(int(std::lround(s.width * image->scale()))) + "x" +
         std::to_string(int(std::lround(s.height * image->scale())));
}

// SetUp makes this the colour of the selected tab and white that of the others, and the tab tests
// compare against exactly these two.
const UIColor kGreen = UIColor::colorWithRed(52 / 255.0, 230 / 255.0, 92 / 255.0, 1);

// Gives each test its own sandbox, a 375 x 812 screen, a known configuration and a running
// loopback server. The configuration, the download manager and the preview panel are process-wide,
// so whatever a test leaves in them has to be undone in TearDown, or the next test would start
// with it.
class YRStickerDisplayTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    NSSandbox::setHome(dir.file("sandbox"));
    HXTipsGuideManager::TEST_reset();
    HXTipsGuideManager::manager().setEnable(false);  // no overlay over the window
    // The size is fixed because expected values depend on it: the grid's gaps, page offsets of 375
    // and 750, the limits of the preview panel and the 812-pixel picture handed over on a tap.
    auto profile = Device::current().profile();
    profile.screenWidth = 375, profile.screenHeight = 812;
    Device::current().setProfile(profile);
    auto config = YRConfigTool::shareInstance();
    config->setNormalImage(placeholder);
    config->setFailureImage(failure);
    config->setNormalTitleColor(UIColor::whiteColor());
    config->setSelectTitleColor(kGreen);
    png = VNTestMedia::blackPicture(40, 20, "png");
    // Catches every GET path and answers with the same 40 x 20 PNG unless the path is one of the
    // special ones below. The handler runs on the server's threads while the test reads the counts
    // on its own, which is why the counts sit behind a mutex.
    http.server().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      const int hit = count(req.path);
      // The reply is held back until openGate, so a test can look at a sticker while its download
      // is surely still under way.
      if (req.path == "/gate.png") http.waitAtGate();
      // The status and the content type are those of a good picture and only the bytes are not, so
      // the failure has to come from reading the data and not from the request.
      if (req.path == "/text.png") return res.set_content("not a picture", "image/png");
      // Fails both attempts of the first request, then is there.
      if (req.path == "/later.png" && hit <= 2) {
        res.status = 404;
        return res.set_content("", "text/plain");
      }
      res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    http.start();
  }
  void TearDown() override {
    // The gate must open before the loop is run until idle, or a request still held there could
    // not finish. The cache is cleared only after that, so that a late download cannot fill it
    // again, and the shared configuration goes last of the sticker parts.
    YRCollectionViewCell::_removeDisplayView();
    http.openGate();
    runUntilIdle();
    HXDownloadManager::hx_clearCached();
    YRConfigTool::free();
    HXTipsGuideManager::TEST_reset();
    UIKitFixture::TearDown();
  }
  Touchscreen& screen() { return Device::current().touchscreen(); }
  // Returns the count with this request included: the first request for a path sees 1. The test
  // for the path /later.png relies on that, since hits 1 and 2 fail and hit 3 succeeds.
  int count(const std::string& path) {
    std::lock_guard lock(mutex);
    return ++hits[path];
  }
  // A path that was never asked for reads as 0, because the map's index operator adds a zero entry
  // for it.
  int hitsOf(const std::string& path) {
    std::lock_guard lock(mutex);
    return hits[path];
  }
  NSURL remote(const std::string& path) { return url(http.url(path)); }
  // A sticker file of the test's own.
  NSURL file(const std::string& name, int w = 40, int h = 20) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, "png"));
    return url("file://" + path);
  }
  // Puts a single cell straight into the window, without a grid, so that the test decides itself
  // when setCellData and prepareForReuse are called. The layout pass gives the cell's subviews
  // their sizes before a sticker is set.
  std::shared_ptr<YRImageCollectionViewCell> stickerCell(const CGRect& frame = CGRectMake(0, 0, 80, 80)) {
    auto cell = YRImageCollectionViewCell::initWithFrame(frame);
    window()->addSubview(cell);
    cell->layoutIfNeeded();
    return cell;
  }
  // A page over the window's width, 400 high, from y = 100.
  std::shared_ptr<YRCollectionViewCell> page(const std::vector<HXStickerSource>& sources, double width = 375) {
    auto cell = YRCollectionViewCell::initWithFrame(CGRectMake(0, 100, width, 400));
    window()->addSubview(cell);
    std::vector<std::shared_ptr<YRStickerContent>> contents;
    for (const auto& s : sources) contents.push_back(YRStickerContent::stickerContentWithContent(s));
    cell->setCellData(std::make_shared<YRStickerContentList>(contents));
    // The first layout creates the visible cells, which start their loads; running until idle lets
    // those loads finish; the second layout places whatever they changed. A test that wants to see
    // a load in progress must therefore use stickerCell or the gate.
    window()->layoutIfNeeded();
    runUntilIdle();
    window()->layoutIfNeeded();
    return cell;
  }
  // Gives null when the grid has no cell for the row or the cell is of another class, so callers
  // check the result or use rows that are surely on screen.
  static std::shared_ptr<YRImageCollectionViewCell> stickerAt(YRCollectionViewCell& page, int64_t row) {
    return std::dynamic_pointer_cast<YRImageCollectionViewCell>(
        page.collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0)));
  }
  static std::pair<double, double> screenPoint(const UIView& view) { return screenPointOf(view); }
  // Shows the whole display, tab bar and pages, with its top at y = 300. The touch tests add this
  // 300 to positions inside the view to get window coordinates. As in page, a layout comes before
  // and after the loads.
  std::shared_ptr<YRStickerDisplayView> display(const std::vector<std::string>& titles,
                                                const std::vector<std::vector<HXStickerSource>>& contents) {
    auto view = YRStickerDisplayView::initWithFrame(CGRectMake(0, 300, 375, 400));
    window()->addSubview(view);
    view->setTitles(titles, contents);
    window()->layoutIfNeeded();
    runUntilIdle();
    window()->layoutIfNeeded();
    return view;
  }
  // A tab without a cell gives the clear colour, which none of the tests expects, so a missing tab
  // fails the comparison instead of crashing it.
  static UIColor tabColour(YRStickerDisplayView& view, int64_t tab) {
    auto cell = std::dynamic_pointer_cast<YRTitleCollectionViewCell>(
        view.titleCollectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(tab, 0)));
    return cell ? cell->label()->textColor() : UIColor::clearColor();
  }

  TempDir dir;
  LoopbackHTTPServer http;
  std::vector<uint8_t> png;
  std::mutex mutex;
  std::map<std::string, int> hits;  // guarded by mutex
  std::shared_ptr<UIImage> placeholder = solid(8, 8, 128, 128, 128), failure = solid(8, 8, 255, 0, 0);
};
}  // namespace

TEST_F(YRStickerDisplayTest, TitleModelsKeepTheirSizeAndAnEmptyTitleInTheCache) {
  // The size is taken from the stored text and not measured again from the title, so {10, 20}
  // survives although "Tab" would hardly measure exactly that. The font is not part of the stored
  // form and comes back as 16.
  auto restored = YRCollectionViewTitleModel::initWithDictionary({"Tab", "{10, 20}"});
  EXPECT_EQ(restored->size(), CGSizeMake(10, 20));
  EXPECT_EQ(restored->title(), "Tab");
  EXPECT_EQ(restored->font().pointSize, 16);

  auto none = YRCollectionViewTitleModel::initWithTitle(std::nullopt);
  EXPECT_EQ(none->size(), CGSizeZero);
  const auto form = none->dictionary();
  EXPECT_EQ(form.YRCollectionViewTitleModel_title, "");
  EXPECT_EQ(form.YRCollectionViewTitleModel_size, "{0, 0}");
  EXPECT_EQ(none->title(), "") << "the model's own title becomes empty too";
  // A measured width goes through its text form and must come back exactly equal, so the text may
  // not lose digits of it.
  auto measured = YRCollectionViewTitleModel::initWithTitle("默认");
  auto back = YRCollectionViewTitleModel::initWithDictionary(measured->dictionary());
  EXPECT_GT(measured->size().width, 0);
  EXPECT_EQ(back->size(), measured->size());
  EXPECT_EQ(back->title(), "默认");
}

TEST_F(YRStickerDisplayTest, ItIsFilledFromTitlesOrACacheAndGivesOutTheCache) {
  auto view = YRStickerDisplayView::initWithFrame(CGRectMake(0, 300, 375, 400));
  window()->addSubview(view);
  EXPECT_EQ(view->backgroundColor(), UIColor::blackColor());
  // An empty list of titles builds nothing at all, and the selected title stays null.
  view->setTitles({}, {});
  EXPECT_TRUE(view->subviews().empty()) << "no titles: no tab bar, no pages";
  EXPECT_EQ(view->selectTitleMoel(), nullptr);

  // Two titles but only one list of stickers: the lists may be fewer than the tabs. The cache then
  // keeps two titles and one list, without filling up the second.
  view->setTitles({"A", "B"}, {{file("a.png"), remote("/b.png")}});
  ASSERT_EQ(view->subviews().size(), 3u);
  EXPECT_EQ(view->selectTitleMoel(), view->titles()[0]);
  // The states are set by hand, so the check of what the cache records does not depend on how far
  // any real load has come.
  view->contents()[0][1]->setState(YRStickerContentStateDownloading);
  view->contents()[0][0]->setState(YRStickerContentStateReady);
  const auto cache = view->cacheData();
  ASSERT_EQ(cache.yr_local_title_key->size(), 2u);
  EXPECT_EQ((*cache.yr_local_title_key)[1].YRCollectionViewTitleModel_title, "B");
  ASSERT_EQ(cache.yr_local_content_key->size(), 1u) << "one list per tab given";
  EXPECT_EQ((*cache.yr_local_content_key)[0][0].YRStickerContent_state, YRStickerContentStateReady);
  EXPECT_EQ((*cache.yr_local_content_key)[0][1].YRStickerContent_state, YRStickerContentStateNone)
      << "a download under way is recorded as not loaded";

  // Anything that is not the cache changes nothing.
  view->setCacheData(std::any(42));
  view->setCacheData(std::any(std::string("cache")));
  EXPECT_EQ(view->titles().size(), 2u);
  // A cache without contents: the tabs, with empty pages.
  auto other = YRStickerDisplayView::initWithFrame(CGRectMake(0, 300, 375, 400));
  window()->addSubview(other);
  // Contents that are absent are not the same as contents that are empty. After this call the view
  // holds an empty list, and its own cache gives out that empty list where the one it was filled
  // from had none.
  other->setCacheData(std::any(YRStickerDisplayCache{cache.yr_local_title_key, std::nullopt}));
  ASSERT_EQ(other->titles().size(), 2u);
  EXPECT_EQ(*other->titles()[1]->title(), "B");
  EXPECT_EQ(other->selectTitleMoel(), other->titles()[0]);
  EXPECT_TRUE(other->contents().empty());
  EXPECT_TRUE(other->cacheData().yr_local_content_key->empty());
  window()->layoutIfNeeded();
  // The number of pages follows the titles, so both tabs can be opened although there are no
  // stickers for either.
  EXPECT_EQ(other->collectionView()->numberOfItemsInSection(0), 2);
  // A second cache replaces what the view showed before, and a sticker recorded as ready comes
  // back as ready.
  other->setCacheData(cache);
  ASSERT_EQ(other->contents().size(), 1u);
  EXPECT_EQ(other->contents()[0][0]->state(), YRStickerContentStateReady);

  // The settings are the process-wide configuration's.
  view->setItemMargin(7);
  // Both views read the setting from the shared object, so a value set through one is seen through
  // the other, and a colour cleared through one falls back to red for both.
  EXPECT_EQ(YRConfigTool::shareInstance()->itemMargin(), 7);
  EXPECT_EQ(other->itemMargin(), 7);
  other->setSelectTitleColor(std::nullopt);
  EXPECT_EQ(view->selectTitleColor(), UIColor::redColor());
}

TEST_F(YRStickerDisplayTest, APageSpacesItsColumnsEvenly) {
  struct Case {
    double width;
    int columns;
    double gap;
  };
  std::vector<HXStickerSource> sources(6, remote("/a.png"));
  // As many 80-point columns as leave a gap share the rest evenly, the outer edges included. At
  // 320 four columns would leave nothing, so there are three: (320 - 240) / 4 = 20. At 375 there
  // are four: (375 - 320) / 5 = 11.
  for (const auto& c : std::vector<Case>{{320, 3, 20}, {375, 4, 11}}) {
    auto cell = page(sources, c.width);
    const auto grid = cell->collectionView()->collectionView();
    const CGRect first = grid->frameForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    EXPECT_EQ(first, CGRectMake(c.gap, c.gap, 80, 80)) << c.width;
    const CGRect second = grid->frameForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0));
    EXPECT_DOUBLE_EQ(second.origin.x, c.gap * 2 + 80) << c.width;
    // The item whose index equals the number of columns is the first of the second row. The rows
    // use the same gap as the columns, so at 375 it starts at x = 11, y = 11 + 80 + 11 = 102. Six
    // stickers are enough to have a second row at both widths.
    const CGRect nextRow = grid->frameForItemAtIndexPath(NSIndexPath::indexPathForItem(c.columns, 0));
    EXPECT_EQ(nextRow.origin, CGPointMake(c.gap, c.gap * 2 + 80)) << c.width;
    cell->removeFromSuperview();
  }
}

TEST_F(YRStickerDisplayTest, ARemoteStickerShowsThePlaceholderThenTheSpinnerThenItsImage) {
  auto cell = stickerCell();
  EXPECT_EQ(cell->image(), placeholder);
  auto sticker = YRStickerContent::stickerContentWithContent(remote("/gate.png"));
  // The state changes within this call, before any reply. The gate keeps the reply away, so the
  // checks up to openGate see a download that has begun and received nothing.
  cell->setCellData(sticker);
  EXPECT_EQ(sticker->state(), YRStickerContentStateDownloading);
  EXPECT_EQ(cell->image(), placeholder);
  auto ring = cell->progressView();
  EXPECT_FALSE(ring->isHidden());
  ASSERT_TRUE(ring->backCircle());
  EXPECT_TRUE(ring->backCircle()->animationForKey("rotationAnimation")) << "spinning";
  EXPECT_TRUE(cell->bottomView()->isHidden());
  http.openGate();
  runUntilIdle();
  EXPECT_EQ(sticker->state(), YRStickerContentStateReady);
  EXPECT_FLOAT_EQ(sticker->progress(), 1);
  EXPECT_TRUE(ring->isHidden());
  ASSERT_TRUE(cell->image());
  EXPECT_NE(cell->image(), placeholder);
  // The 40 x 20 picture is enlarged by the smaller of 80 / 40 and 80 / 20, which is 2, so it fills
  // the cell's width and keeps its shape.
  EXPECT_EQ(pixels(cell->image()), "80x40") << "decoded at the cell's size, fitted";
  EXPECT_FALSE(cell->imageView()->isGif());
}

TEST_F(YRStickerDisplayTest, AFailedDownloadShowsTheFailureImageAndATapDownloadsItAgain) {
  auto cell = page({remote("/later.png")});
  auto sticker = stickerAt(*cell, 0);
  ASSERT_TRUE(sticker);
  runUntilIdle();
  // The single load made two requests, and both were answered with 404. The sticker counts as
  // failed only after the second, and nothing tries again by itself after that.
  EXPECT_EQ(hitsOf("/later.png"), 2) << "the manager's one retry";
  EXPECT_EQ(sticker->content()->state(), YRStickerContentStateFailed);
  EXPECT_EQ(sticker->image(), failure);
  EXPECT_TRUE(sticker->progressView()->isHidden());

  // The tap changes the state at once and sends request number 3, which the server answers with
  // the picture.
  screen().tap(screenPoint(*sticker));
  EXPECT_EQ(sticker->content()->state(), YRStickerContentStateDownloading);
  runUntilIdle();
  EXPECT_EQ(hitsOf("/later.png"), 3);
  EXPECT_EQ(sticker->content()->state(), YRStickerContentStateReady);
  EXPECT_NE(sticker->image(), failure);
}

TEST_F(YRStickerDisplayTest, StoredDownloadsShowAtOnceAndFilesArePicturesOrFail) {
  // Fills the download cache before any cell exists, with neither a progress nor a completion
  // callback. The first case below must then find the file there, and the count at the end must
  // still be 1.
  HXDownloadManager::shareHXDownloadManager()->hx_downloadURL(remote("/stored.png"), nullptr, nullptr);
  runUntilIdle();
  ASSERT_EQ(hitsOf("/stored.png"), 1);
  const std::string text = dir.file("notes.png");
  ASSERT_TRUE(writeFileAtomically(text, "no picture here"));
  struct Case {
    std::string name;
    HXStickerSource source;
    int64_t state;
  };
  const std::vector<Case> cases = {
      {"stored", remote("/stored.png"), YRStickerContentStateReady},
      {"file", file("s.png"), YRStickerContentStateReady},
      {"text file", url("file://" + text), YRStickerContentStateFailed},
      {"missing file", url("file://" + dir.file("none.png")), YRStickerContentStateFailed},
      {"text download", remote("/text.png"), YRStickerContentStateFailed},
  };
  for (const auto& c : cases) {
    auto cell = stickerCell();
    auto sticker = YRStickerContent::stickerContentWithContent(c.source);
    cell->setCellData(sticker);
    // Stored downloads and files are settled inside setCellData itself, so their state is checked
    // before the loop runs. Only the text download needs the network and is still undecided here.
    if (c.name != "text download") {
      EXPECT_EQ(sticker->state(), c.state) << c.name << ": at once";
    }
    runUntilIdle();
    EXPECT_EQ(sticker->state(), c.state) << c.name;
    // A failure is recognised by the very failure image of the configuration, while a success is
    // recognised by the size of the decoded picture.
    if (c.state == YRStickerContentStateFailed) {
      EXPECT_EQ(cell->image(), failure) << c.name;
    } else {
      ASSERT_TRUE(cell->image()) << c.name;
      EXPECT_EQ(pixels(cell->image()), "80x40") << c.name;
    }
  }
  EXPECT_EQ(hitsOf("/stored.png"), 1) << "no request for the stored sticker";
}

TEST_F(YRStickerDisplayTest, AReusedCellNeverShowsItsOldStickerLate) {
  auto cell = stickerCell();
  cell->setCellData(YRStickerContent::stickerContentWithContent(file("old.png")));
  cell->prepareForReuse();  // before the old sticker's picture is decoded
  // An empty source loads nothing, so the cell has no picture of its own that could cover up the
  // old one. If the decoding begun for old.png still reached the cell, the image would not be
  // null.
  cell->setCellData(YRStickerContent::stickerContentWithContent(HXStickerSource{}));
  runUntilIdle();
  EXPECT_EQ(cell->image(), nullptr);
  // A download still under way for the old sticker changes only that sticker.
  cell->prepareForReuse();
  auto remoteSticker = YRStickerContent::stickerContentWithContent(remote("/text.png"));
  cell->setCellData(remoteSticker);
  cell->prepareForReuse();
  cell->setCellData(YRStickerContent::stickerContentWithContent(file("new.png")));
  runUntilIdle();
  // The failed reply belongs to the first sticker and is recorded in its model, although the cell
  // has moved on. The cell itself keeps the new picture and shows neither the failure image nor
  // the ring.
  EXPECT_EQ(remoteSticker->state(), YRStickerContentStateFailed);
  EXPECT_EQ(pixels(cell->image()), "80x40");
  EXPECT_TRUE(cell->progressView()->isHidden());
  cell->prepareForReuse();
  auto failed = YRStickerContent::stickerContentWithContent(file("new.png"));
  cell->setCellData(YRStickerContent::stickerContentWithContent(file("old.png")));
  // The file could be read, but the sticker already carries a failed state when the cell receives
  // it. The cell must show the failure image and not load it again, even with the picture of
  // old.png still being decoded.
  failed->setState(YRStickerContentStateFailed);
  cell->prepareForReuse();
  cell->setCellData(failed);
  runUntilIdle();
  EXPECT_EQ(cell->image(), failure);
}

TEST_F(YRStickerDisplayTest, TappingAReadyStickerHandsOverItsDataAndImage) {
  auto view = display({"A"}, {{file("one.png"), file("two.png", 30, 30)}});
  std::vector<std::string> got;
  std::vector<uint8_t> data;
  // The selected index path is read inside the block because it is set only for the length of the
  // call. The last check of the test finds it empty again.
  view->setDidSelectBlock([&](const std::vector<uint8_t>& bytes, const std::shared_ptr<UIImage>& image) {
    data = bytes;
    const auto path = view->selectIndexPath();
    got.push_back(std::to_string(path->section) + "/" + std::to_string(path->row) + " " + pixels(image));
  });
  auto pageCell = std::dynamic_pointer_cast<YRCollectionViewCell>(
      view->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
  ASSERT_TRUE(pageCell);
  screen().tap(screenPoint(*stickerAt(*pageCell, 1)));
  runUntilIdle();
  // Decoded at the screen's longer side.
  EXPECT_EQ(got, std::vector<std::string>{"0/1 812x812"});
  // The bytes are those of the file, not a new encoding of the enlarged picture.
  EXPECT_EQ(data, *readFileBytes(dir.file("two.png")));
  EXPECT_FALSE(view->selectIndexPath());
}

TEST_F(YRStickerDisplayTest, TabColoursCrossFadeWhileSwipingAndATabTapJumpsToItsPage) {
  auto view = display({"A", "B", "C"}, {{}, {}, {}});
  EXPECT_EQ(tabColour(*view, 0), kGreen);
  EXPECT_EQ(tabColour(*view, 1), UIColor::whiteColor());
  EXPECT_TRUE(view->stopAnimation());
  // Half a page to the left, the finger still down.
  const double y = 300 + view->collectionView()->frame().origin.y + 100;
  screen().send({{7, TouchSample::Began, 300, y}});
  advance(0.05);
  // Ten moves of 20 points bring the finger from 300 to 100 with time passing between them, as in
  // a slow drag. Not all of that distance need scroll the page, so the offset is checked against a
  // range and its real value is used for the colours.
  for (double x = 280; x >= 100; x -= 20) {
    screen().send({{7, TouchSample::Moved, x, y}});
    advance(0.02);
  }
  const double offset = view->collectionView()->contentOffset().x;
  ASSERT_GT(offset, 100);
  ASSERT_LT(offset, 300);
  const double p = offset / 375;
  // The share p of a page that has been scrolled drives both tabs at once. At an offset of 150, p
  // is 0.4: the first tab is 0.4 of the way from green to white, the second 0.4 of the way from
  // white to green, and the third is not touched.
  EXPECT_EQ(tabColour(*view, 0), colorTransformFrom(kGreen, UIColor::whiteColor(), p));
  EXPECT_EQ(tabColour(*view, 1), colorTransformFrom(UIColor::whiteColor(), kGreen, p));
  EXPECT_EQ(tabColour(*view, 2), UIColor::whiteColor());
  // Dragging alone does not change the selection. It moves to the second title once the finger is
  // up and the page has come to rest at 375.
  EXPECT_EQ(view->selectTitleMoel(), view->titles()[0]);
  screen().send({{7, TouchSample::Ended, 100, y}});
  advance(1);
  EXPECT_EQ(view->collectionView()->contentOffset().x, 375);
  EXPECT_EQ(view->selectTitleMoel(), view->titles()[1]);
  EXPECT_EQ(tabColour(*view, 0), UIColor::whiteColor());
  EXPECT_EQ(tabColour(*view, 1), kGreen);

  auto tabC = view->titleCollectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0));
  screen().tap(screenPoint(*tabC));
  EXPECT_EQ(view->selectTitleMoel(), view->titles()[2]);
  // Checked without letting any time pass: a tap on a tab puts the pages at 2 x 375 = 750 at once
  // and sets the final colours, without fading through the tabs between.
  EXPECT_EQ(view->collectionView()->contentOffset().x, 750);
  EXPECT_TRUE(view->stopAnimation());
  EXPECT_EQ(tabColour(*view, 2), kGreen);
  EXPECT_EQ(tabColour(*view, 1), UIColor::whiteColor());
}

TEST_F(YRStickerDisplayTest, WithOneTitleSwipingChangesNoColour) {
  auto view = display({"A"}, {{file("one.png")}});
  const double y = 300 + view->collectionView()->frame().origin.y + 200;
  // A single page leaves nowhere to scroll to. The drag can at most pull it past its edge, after
  // which it returns to 0, and the colour code must cope with there being no neighbouring tab.
  screen().drag({{300, y}, {200, y}, {50, y}}, 0.3);
  advance(1);
  EXPECT_EQ(view->collectionView()->contentOffset().x, 0);
  EXPECT_EQ(view->selectTitleMoel(), view->titles()[0]);
  EXPECT_EQ(tabColour(*view, 0), kGreen);
}

TEST_F(YRStickerDisplayTest, ALongPressPreviewsTheStickerUnderTheFinger) {
  auto cell = page({file("one.png"), file("two.png")});
  runUntilIdle();
  auto first = stickerAt(*cell, 0);
  const auto [fx, fy] = screenPoint(*first);
  // Between stickers (in the gap left of the first): nothing held, no panel.
  screen().send({{3, TouchSample::Began, 5, fy}});
  advance(0.6);
  EXPECT_FALSE(cell->longPressIndexPath());
  auto panel = YRCollectionViewCell::TEST_displayView();
  EXPECT_TRUE(!panel || panel->isHidden());
  // The press has already begun, so a move onto a sticker picks it at once, without a second wait.
  // The panel is looked up again after the loop has run, because it need not have existed before.
  screen().send({{3, TouchSample::Moved, fx, fy}});
  ASSERT_TRUE(cell->longPressIndexPath());
  EXPECT_EQ(cell->longPressIndexPath()->row, 0);
  EXPECT_FALSE(first->maskLayer()->isHidden());
  runUntilIdle();
  panel = YRCollectionViewCell::TEST_displayView();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->superview(), window());
  // Onto the second sticker, then off into the gap, then lifted.
  const auto [sx, sy] = screenPoint(*stickerAt(*cell, 1));
  // The mask follows the finger: it must leave the first sticker when the second is picked, so
  // that no two stickers look pressed.
  screen().send({{3, TouchSample::Moved, sx, sy}});
  EXPECT_EQ(cell->longPressIndexPath()->row, 1);
  EXPECT_TRUE(first->maskLayer()->isHidden());
  // The cell reaches 40 below its centre, so 60 is outside it, and with only two stickers there is
  // no second row to hit. Leaving the stickers removes the panel altogether, while the first check
  // also accepted one that was merely hidden.
  screen().send({{3, TouchSample::Moved, sx, sy + 60}});
  EXPECT_FALSE(cell->longPressIndexPath());
  EXPECT_FALSE(YRCollectionViewCell::TEST_displayView());
  screen().send({{3, TouchSample::Moved, fx, fy}});
  // Lifting the finger over a sticker ends the preview just as leaving it does: index path, panel
  // and mask are all cleared.
  screen().send({{3, TouchSample::Ended, fx, fy}});
  EXPECT_FALSE(cell->longPressIndexPath());
  EXPECT_FALSE(YRCollectionViewCell::TEST_displayView());
  EXPECT_TRUE(first->maskLayer()->isHidden());
}

TEST_F(YRStickerDisplayTest, ThePreviewIsPlacedAboutTheStickerWithinTheWindow) {
  struct Case {
    std::string name;
    CGPoint cellAt;
    CGSize image;
    CGRect panel;
  };
  // 80-point cells, margin 10: the area R is 90 x 90; the window 375 x 812.
  const std::vector<Case> cases = {
      {"landscape in the middle", {150, 400}, {200, 100}, CGRectMake(18, 205, 344, 180)},
      {"wide near the top goes below", {150, 20}, {300, 100}, CGRectMake(0, 115, 375, 136)},
      {"near the right edge", {290, 400}, {100, 100}, CGRectMake(195, 205, 180, 180)},
      {"near the left edge", {0, 400}, {100, 100}, CGRectMake(0, 205, 180, 180)},
      {"tall with no room above", {150, 20}, {100, 200}, CGRectMake(100, 115, 180, 344)},
      {"tall near the bottom goes above", {150, 720}, {100, 200}, CGRectMake(100, 361, 180, 344)},
  };
  for (const auto& c : cases) {
    auto cell = stickerCell(CGRectMake(c.cellAt.x, c.cellAt.y, 80, 80));
    auto sticker = YRStickerContent::stickerContentWithContent(file("p.png"));
    cell->setCellData(sticker);
    runUntilIdle();
    // Put in only after the sticker's own load is over, so the load cannot replace it. The panel's
    // frame is worked out from the size of the picture the cell shows at that moment.
    cell->imageView()->setImage(solid(int(c.image.width), int(c.image.height), 0, 0, 255));
    YRCollectionViewCell::_showDisplayView(cell);
    runUntilIdle();
    auto panel = YRCollectionViewCell::TEST_displayView();
    ASSERT_TRUE(panel) << c.name;
    EXPECT_EQ(panel->frame(), c.panel) << c.name;
    EXPECT_FALSE(panel->isHidden()) << c.name;
    EXPECT_EQ(YRCollectionViewCell::TEST_displayImageView()->frame(),
              CGRectMake(8, 8, c.panel.size.width - 16, c.panel.size.height - 16))
        << c.name;
    // The corners follow the shorter side: 0.05 x 180 = 9.
    EXPECT_DOUBLE_EQ(panel->layer()->cornerRadius(), 0.05 * std::min(c.panel.size.width, c.panel.size.height));
    // The panel is shared by all cells, so each case removes it to let the next start without one.
    YRCollectionViewCell::_removeDisplayView();
    cell->removeFromSuperview();
  }
}

TEST_F(YRStickerDisplayTest, NoPreviewForAFailedStickerOrOneWithoutAPictureYet) {
  auto failed = stickerCell();
  // A missing file fails inside setCellData, so the sticker is already failed when the preview is
  // asked for, with no need to run the loop first.
  failed->setCellData(YRStickerContent::stickerContentWithContent(url("file://" + dir.file("none.png"))));
  YRCollectionViewCell::_showDisplayView(failed);
  auto panel = YRCollectionViewCell::TEST_displayView();
  EXPECT_TRUE(!panel || panel->isHidden());

  // Ready, but the decoded picture has not arrived: there is no size to scale by.
  auto pending = stickerCell();
  pending->setCellData(YRStickerContent::stickerContentWithContent(file("late.png")));
  ASSERT_EQ(pending->content()->state(), YRStickerContentStateReady);
  // Being ready means only that the file can be used; the picture is decoded later. Clearing the
  // image view makes sure no other picture lends the panel a size.
  pending->imageView()->setImage(nullptr);
  YRCollectionViewCell::_showDisplayView(pending);
  panel = YRCollectionViewCell::TEST_displayView();
  EXPECT_TRUE(!panel || panel->isHidden());
  // Now the picture arrives. The earlier request must have been dropped and not kept waiting, or
  // the panel would appear long after the finger asked for it.
  runUntilIdle();
  panel = YRCollectionViewCell::TEST_displayView();
  EXPECT_TRUE(!panel || panel->isHidden()) << "nor once the picture is read";
}

TEST_F(YRStickerDisplayTest, TheProgressRingSpinsFillsAndSpinsAgain) {
  auto holder = addView(CGRectMake(0, 0, 240, 60));
  holder->setBackgroundColor(UIColor::colorWithWhite(0.2, 1));
  struct Case {
    float progress;
    bool spinning, pie;
    double pieEnd;
  };
  // At 0 the ring spins with an empty pie. At 0.5 the spinning stops and the pie is half full. At
  // 0.995, just short of the end, the pie is gone and the ring spins again.
  const std::vector<Case> cases = {{0, true, true, 0}, {0.5, false, true, 0.5}, {0.995f, true, false, 0}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    auto ring = HXStickerProgressView::init();
    ring->setFrame(CGRectMake(10 + 60 * double(i), 10, 40, 40));
    holder->addSubview(ring);
    window()->layoutIfNeeded();
    ring->setProgress(c.progress);
    ASSERT_TRUE(ring->backCircle()) << c.progress;
    auto spin = ring->backCircle()->animationForKey("rotationAnimation");
    EXPECT_EQ(bool(spin), c.spinning) << c.progress;
    EXPECT_EQ(bool(ring->foreCircle()), c.pie) << c.progress;
    if (c.pie) {
      EXPECT_DOUBLE_EQ(ring->foreCircle()->strokeEnd(), c.pieEnd) << c.progress;
    }
    if (spin) {
      EXPECT_EQ(spin->duration(), 1);
      EXPECT_TRUE(std::isinf(spin->repeatCount()));
      EXPECT_TRUE(spin->isCumulative());
      EXPECT_FALSE(spin->isRemovedOnCompletion());
    }
    // A negative progress is kept and changes nothing.
    const auto back = ring->backCircle(), fore = ring->foreCircle();
    const auto path = back->path();
    ring->setProgress(-1);
    EXPECT_EQ(ring->progress(), -1);
    EXPECT_EQ(ring->backCircle(), back);
    EXPECT_EQ(ring->foreCircle(), fore);
    EXPECT_EQ(ring->backCircle()->path(), path);
    EXPECT_EQ(bool(back->animationForKey("rotationAnimation")), c.spinning);
  }
  // The spinner turns once a second: a quarter second on, a quarter turn.
  auto spinner = std::static_pointer_cast<HXStickerProgressView>(holder->subviews()[0]);
  advance(10.25);
  const auto turn = spinner->backCircle()->presentationAffineTransform();
  EXPECT_NEAR(std::atan2(turn.b, turn.a), M_PI / 2, 1e-6);
  // The open ring (a gap), the closed ring with a half pie, the spinner without a pie.
  auto shot = UIViewRenderer::renderView(*holder, 2);
  ASSERT_TRUE(shot);
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/sticker-progress.png", 8), 0.01);
  // Takes points and doubles them, because the picture is drawn at scale 2, and gives the first
  // colour channel. The middle ring begins at x = 70 and is 40 wide, so its centre is at (90, 30),
  // and the two checks look 8 points to either side of it.
  auto pixel = [&](double x, double y) { return int(shot->pixelAt(int(x * 2), int(y * 2))[0]); };
  EXPECT_GT(pixel(90 + 8, 30), 200) << "the half pie fills the right half";
  EXPECT_LT(pixel(90 - 8, 30), 100) << "and not the left";
}

TEST_F(YRStickerDisplayTest, APageIsDrawnWithItsStickersAndThePressedOnesMask) {
  // One sticker of each kind: a wide picture, a tall one, an empty source and a download that is
  // not a picture. At this width all four fit in the first row, within the 200 points that are
  // drawn.
  auto cell = page({file("one.png", 40, 20), file("two.png", 20, 40), HXStickerSource{}, remote("/text.png")});
  runUntilIdle();
  stickerAt(*cell, 1)->showMaskLayer(true);
  auto shot = UIViewRenderer::renderView(*cell, CGRectMake(0, 0, 375, 200), 1);
  ASSERT_TRUE(shot);
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/sticker-page.png", 8), 0.01);
}
