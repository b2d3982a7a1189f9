// The photo editor's sticker tool: the bar it opens (the default tabs over the bundle and a
// simulated photo library), the cache kept across openings, and a tapped sticker placed on
// the picture, moved, scaled and rendered into the result.
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "editor/photo/bars/HXBarsTesting.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXTipsGuideView.h"
#include "editor/photo/controller/HXPhotoEditingController.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/stickers/HXStickerBar.h"
#include "editor/photo/stickers/HXStickerContent.h"
#include "editor/photo/stickers/HXStickerLibraryFixture.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "editor/photo/stickers/YRImageCollectionViewCell.h"
#include "editor/photo/stickers/YRStickerContent.h"
#include "editor/photo/stickers/YRStickerDisplayView.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXZoomingView.h"
#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UINavigationController.h"

namespace fs = std::filesystem;

namespace {
using Pixel = std::array<uint8_t, 4>;

// Each pixel appends its four bytes, so solid(120, 120, red) passes on 57,600 bytes. Rows all look
// alike, which means a test can check positions in a result without depending on how this picture
// is oriented.
std::shared_ptr<UIImage> solid(int w, int h, Pixel colour) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), colour.begin(), colour.end());
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// Compares only the first three channels and leaves alpha out. The tolerance of 8 is inclusive:
// against a wanted 255, a channel of 247 passes and 246 fails, which leaves room for small shifts
// from scaling and drawing.
bool nearColour(Pixel p, Pixel want) {
  for (size_t i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - int(want[i])) > 8) return false;
  return true;
}

// Tests set the library's permission and pictures before the sticker bar opens, then drive the
// editor by delegate calls or simulated touches. Animations need advance and queued work needs
// runUntilIdle, so a state read without them may be half way.
class HXStickerToolTest : public HXStickerLibraryFixture {
 protected:
  // The date also names the file: 100 gives p100.png, so dates within one test must differ in
  // their whole part or a later picture overwrites an earlier file. A failed write ends only this
  // helper, not the test that called it.
  void addPicture(double date) {
    const auto path = dir.file("p" + std::to_string(int(date)) + ".png");
    ASSERT_TRUE(VNTestMedia::writePicture(path, 8, 8, "png"));
    auto record = PhotoLibraryImport::recordForFile(path, {}, false).value();
    // Overrides whatever date the import gave, so the album's order depends on the test's numbers
    // and not on when the files were written.
    record.creationDate = date;
    lib().add(record);
  }
  // All settings are made before the controller goes into the window, because loading the view
  // already opens the first tool. The 600 by 400 grey picture is the base for every pixel position
  // the tests check.
  std::shared_ptr<HXPhotoEditingController> open(HXPhotoEditAttributes attrs = {},
                                                 HXPhotoEditOperationType firstTool = 0) {
    auto editor = HXPhotoEditingController::init();
    editor->setInitSelectedOperationType(firstTool);
    editor->setNaviHeight(64);
    editor->setOperationAttrs(std::move(attrs));
    editor->setEditImage(solid(600, 400, {128, 128, 128, 255}));
    nav = UINavigationController::initWithRootViewController(editor);
    nav->setNavigationBarHidden(true);
    window()->setRootViewController(nav);
    runUntilIdle();
    return editor;
  }
  // Calls the toolbar's delegate method directly instead of tapping a button, then lets half a
  // second pass so that the bar has finished sliding before its frame is read.
  void chooseStickerTool(HXPhotoEditingController& editor) {
    editor.hx_editToolbarMainDidSelectAtIndex(*editor.edit_toolBar(), HXEditToolbarTypeSticker);
    advance(0.5);
    runUntilIdle();
  }
  // A tab without a title still yields an empty string, so the list keeps one entry per tab. A bar
  // with no display view yields an empty list.
  static std::vector<std::string> titles(const HXStickerBar& bar) {
    std::vector<std::string> out;
    if (auto display = bar.stickerDisplayView())
      for (const auto& t : display->titles()) out.push_back(t->title().value_or(""));
    return out;
  }
  // Each tab's stickers as "kind:state" words.
  static std::vector<std::vector<std::string>> pages(const HXStickerBar& bar) {
    std::vector<std::vector<std::string>> out;
    if (auto display = bar.stickerDisplayView())
      for (const auto& page : display->contents()) {
        // Added before the tab's stickers are walked, so a tab with none still holds its place as
        // an empty list and the later tabs keep their index.
        out.emplace_back();
        for (const auto& c : page) out.back().push_back(std::to_string(int(c->type())) + ":" + std::to_string(c->state()));
      }
    return out;
  }
  // Walks the tree depth first, parents before children. A hidden cell is left out, but its
  // subviews are still searched, and a visible cell under a hidden parent is still collected.
  static std::vector<std::shared_ptr<YRImageCollectionViewCell>> cells(UIView& root) {
    std::vector<std::shared_ptr<YRImageCollectionViewCell>> found;
    // The lambda calls itself, so it needs a named std::function captured by reference.
    std::function<void(UIView&)> walk = [&](UIView& v) {
      for (const auto& sub : v.subviews()) {
        if (auto cell = std::dynamic_pointer_cast<YRImageCollectionViewCell>(sub); cell && !cell->isHidden())
          found.push_back(cell);
        walk(*sub);
      }
    };
    walk(root);
    return found;
  }
  static std::shared_ptr<HXStickerView> stickerLayer(HXPhotoEditingController& e) {
    return e.EditingView()->clippingView()->zoomingView()->stickerView();
  }
  // Takes a point in window coordinates, which is what convertPoint gives with a null target view.
  void tapAt(CGPoint p) {
    Device::current().touchscreen().tap({p.x, p.y});
    advance(0.5);
    runUntilIdle();
  }
  // Taps the tips guide away while it shows, on the area it points at (its dimmed part takes
  // no taps here); whether it showed.
  bool letTipsGo(CGPoint at) {
    bool shown = false;
    // Limited to four taps so that a guide that stays up cannot hang the test. The result says
    // only that a guide was seen, not that it has gone.
    for (int i = 0; i < 4; ++i) {
      if (!HXTipsGuideShowsUnder(*window())) break;
      shown = true;
      tapAt(at);
      advance(1);
    }
    return shown;
  }
  std::shared_ptr<UIImage> render(HXPhotoEditingController& editor) {
    std::shared_ptr<UIImage> result;
    // Runs before the picture is made so that no sticker is rendered in its active state. A test
    // that wants to drag a sticker after rendering has to tap it again first.
    HXStickerView::HXStickerViewDeactivated();
    // The callback writes into the local result, so the queue must be run dry before returning.
    // Null comes back if no image was delivered, which is why callers assert on it.
    editor.EditingView()->createEditImage([&](std::shared_ptr<UIImage> image) { result = std::move(image); });
    runUntilIdle();
    return result;
  }

  std::shared_ptr<UINavigationController> nav;
};
}  // namespace

TEST_F(HXStickerToolTest, WithoutTheAttributeTheToolShowsTheBundleAndTheLibraryAndKeepsThemAcrossOpenings) {
  // Added out of order on purpose: neither the order of adding (100, 300, 200) nor its reverse
  // matches the expected 300, 200, 100, so only real sorting passes.
  addPicture(100), addPicture(300), addPicture(200);
  lib().setPermission(PhotoLibraryPermission::NotDetermined);
  lib().setPromptAnswer(PhotoLibraryPermission::Authorized);
  auto editor = open();
  EXPECT_FALSE(editor->edit_sticker_toolBar());
  chooseStickerTool(*editor);
  auto bar = editor->edit_sticker_toolBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(lib().promptsShown(), 1) << "the album tab asks for access";
  const double h = editor->view()->bounds().size.height;
  EXPECT_EQ(bar->frame(), CGRectMake(0, h - 404, 390, 404)) << "370 points over the bottom inset of 34, slid up";
  EXPECT_EQ(bar->delegate().get(), static_cast<HXStickerBarDelegate*>(editor.get()));
  EXPECT_EQ(titles(*bar), (std::vector<std::string>{"默认", "相册"}));
  // These size checks are assertions because the lines below index into the tabs, and std::get
  // throws if a tab holds the other kind: file URLs in the first, assets in the second.
  ASSERT_EQ(bar->allStickers().size(), 2u);
  ASSERT_EQ(bar->allStickers()[1].size(), 3u);
  std::vector<double> dates;
  for (const auto& s : bar->allStickers()[1]) dates.push_back(std::get<std::shared_ptr<PHAsset>>(s)->creationDate());
  EXPECT_EQ(dates, (std::vector<double>{300, 200, 100})) << "newest first";
  ASSERT_EQ(bar->allStickers()[0].size(), 3u);
  EXPECT_EQ(fs::path(std::get<NSURL>(bar->allStickers()[0][0]).path).filename(), "1@2x.png");
  const auto shown = pages(*bar);

  // Closed by a tap on the picture: slid down, cached and dropped.
  editor->singlePressed();
  advance(0.5);
  EXPECT_FALSE(editor->edit_sticker_toolBar());
  EXPECT_FALSE(bar->superview());
  ASSERT_TRUE(editor->stickerBarCacheResource());

  // Reopened from the cache: the same tabs and states, nothing listed or asked again.
  lib().setPermission(PhotoLibraryPermission::NotDetermined);
  // A fourth picture and the reset permission expose a fresh listing: it would raise the prompt
  // count to 2 or give the album tab four entries instead of three.
  addPicture(400);
  chooseStickerTool(*editor);
  auto again = editor->edit_sticker_toolBar();
  ASSERT_TRUE(again);
  // The test still holds the first bar, so its address cannot be reused and a different pointer
  // really means a new bar.
  EXPECT_NE(again, bar);
  EXPECT_TRUE(again->allStickerTitles().empty()) << "made from the cache";
  EXPECT_EQ(lib().promptsShown(), 1);
  EXPECT_EQ(titles(*again), (std::vector<std::string>{"默认", "相册"}));
  EXPECT_EQ(pages(*again), shown);
}

TEST_F(HXStickerToolTest, ATappedStickerIsPlacedMovesScalesAndShowsInTheResult) {
  lib().setPermission(PhotoLibraryPermission::Authorized);
  fs::create_directories(dir.file("mine"));
  const auto red = solid(120, 120, {255, 0, 0, 255})->CGImage()->pngData();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the editor reads the folder.
  std::ofstream(dir.file("mine/red.png"), std::ios::binary).write(reinterpret_cast<const char*>(red.data()), std::streamsize(red.size()));
  HXPhotoEditStickerContents tabs = {
      HXStickerContent::stickerContentWithTitle("Mine", {*NSURL::URLWithString("file://" + dir.file("mine"))})};
  auto editor = open({{HXPhotoEditStickerContentsAttributeName, tabs}});
  chooseStickerTool(*editor);
  auto bar = editor->edit_sticker_toolBar();
  ASSERT_TRUE(bar);
  // Tabs passed in the attributes replace the two default ones instead of joining them.
  EXPECT_EQ(titles(*bar), std::vector<std::string>{"Mine"});
  auto found = cells(*bar);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0]->content()->state(), YRStickerContentStateReady);
  EXPECT_TRUE(editor->isHideNaviBar()) << "the tool hid the bars";

  // Worked out while the bar is still up, since the cell's place on screen is only meaningful
  // until the tap closes the bar.
  const CGPoint first = found[0]->convertPoint({40, 40}, nullptr);
  letTipsGo(first);  // the long-press tip shows over the first sticker once
  tapAt(first);
  auto layer = stickerLayer(*editor);
  ASSERT_EQ(layer->subviews().size(), 1u) << "placed on the picture";
  auto moving = std::dynamic_pointer_cast<HXMovingView>(layer->subviews()[0]);
  ASSERT_TRUE(moving);
  EXPECT_FALSE(editor->edit_sticker_toolBar()) << "the bars toggled, which closes the bar";
  EXPECT_FALSE(editor->isHideNaviBar());

  // In the result where it was put: the middle of the picture is red, a corner still grey.
  auto placed = render(*editor);
  ASSERT_TRUE(placed && placed->CGImage());
  const auto& p = *placed->CGImage();
  EXPECT_TRUE(nearColour(p.pixelAt(300, 200), {255, 0, 0, 255}));
  EXPECT_TRUE(nearColour(p.pixelAt(20, 20), {128, 128, 128, 255}));

  // Tapped to take it, dragged up and left, then spread: it moves and grows like any sticker.
  const CGPoint centre = moving->convertPoint({moving->bounds().size.width / 2, moving->bounds().size.height / 2}, nullptr);
  // The starting scale is not assumed to be 1, so growth is measured against this value.
  const double scaleBefore = moving->scale();
  const bool tips = letTipsGo(centre);
  tapAt(centre);
  ASSERT_TRUE(moving->isActive()) << "tips shown: " << tips << "; centre " << centre.x << "," << centre.y;
  Device::current().touchscreen().drag({{centre.x, centre.y}, {centre.x - 40, centre.y - 30}, {centre.x - 80, centre.y - 60}});
  advance(0.5);
  // Converting the middle of the bounds gives the true centre even when the view is scaled or
  // rotated.
  const CGPoint moved = moving->convertPoint({moving->bounds().size.width / 2, moving->bounds().size.height / 2}, nullptr);
  EXPECT_NEAR(moved.x, centre.x - 80, 2);
  EXPECT_NEAR(moved.y, centre.y - 60, 2);
  Device::current().touchscreen().pinch({moved.x, moved.y}, 60, 120);
  advance(0.5);
  // The fingers go from 60 to 120, twice the distance, so a factor of 1.5 leaves slack for
  // movement used up before the gesture is recognised.
  EXPECT_GT(moving->scale(), scaleBefore * 1.5);

  auto after = render(*editor);
  ASSERT_TRUE(after && after->CGImage());
  const auto& a = *after->CGImage();
  // Turns the drag from screen points into result pixels. With a view 390 wide, k is about 1.54,
  // so 80 points left and 60 up move the sticker from (300, 200) to about (176, 107).
  const double k = 600.0 / editor->EditingView()->bounds().size.width;  // result pixels per screen point
  const int x = int(300 - 80 * k), y = int(200 - 60 * k);
  EXPECT_TRUE(nearColour(a.pixelAt(x, y), {255, 0, 0, 255})) << "the sticker's new place";
  // The last pixel lies opposite to the drag, out of reach of the enlarged sticker.
  EXPECT_TRUE(nearColour(a.pixelAt(599, 399), {128, 128, 128, 255}));
}

TEST_F(HXStickerToolTest, OpenedAsTheFirstToolTheBarStillStandsOverTheBottomInset) {
  // The first tool opens as the view loads, before the editor is in a window.
  auto editor = open({}, HXPhotoEditOperationTypeSticker);
  advance(0.5);
  auto bar = editor->edit_sticker_toolBar();
  ASSERT_TRUE(bar);
  const double h = editor->view()->bounds().size.height;
  EXPECT_EQ(bar->frame(), CGRectMake(0, h - 404, 390, 404));
}

TEST_F(HXStickerToolTest, NoPictureAddsNothingButTogglesTheBars) {
  auto editor = open();
  chooseStickerTool(*editor);
  auto bar = editor->edit_sticker_toolBar();
  ASSERT_TRUE(bar);
  const bool hidden = editor->isHideNaviBar();
  // The local pointer keeps the bar alive while the editor drops its own during this call.
  editor->hx_stickerBar(*bar, nullptr);
  advance(0.5);
  EXPECT_EQ(stickerLayer(*editor)->subviews().size(), 0u);
  EXPECT_NE(editor->isHideNaviBar(), hidden);
  EXPECT_FALSE(editor->edit_sticker_toolBar());
}
