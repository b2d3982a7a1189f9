/*
 * Drives the trimmer with simulated touches and small generated videos, then checks frames,
 * labels, thumbnails and the reported ranges. The fixture puts a 375 by 80 trimmer at x 0 in the
 * window, so window x positions are also strip positions. Most expected numbers follow from that
 * width and from 10 s videos, where 37.5 points make a second. Drags and thumbnails finish
 * asynchronously, so runUntilIdle has to come between an action and its checks.
 */
#include "editor/video/HXVideoTrimmerView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "editor/video/HXResizeImageControl.h"
#include "editor/video/HXVideoTrimmerGridLayer.h"
#include "editor/video/HXVideoTrimmerGridView.h"
#include "editor/video/HXVideoTrimmerViewDelegate.h"
#include "platform/device/Device.h"
#include "platform/media/AVAssetImageGenerator.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"
#include "platform/ui/UIScreen.h"

namespace {
// The trimmer's reports as text: "begin 100+200".
struct Ranges : HXVideoTrimmerViewDelegate {
  std::vector<std::string> log;
  std::optional<Done> hx_videoTrimmerViewDidBeginResizing(HXVideoTrimmerView&, NSRange r) override { return note("begin", r); }
  std::optional<Done> hx_videoTrimmerViewDidResizing(HXVideoTrimmerView&, NSRange r) override { return note("move", r); }
  std::optional<Done> hx_videoTrimmerViewDidEndResizing(HXVideoTrimmerView&, NSRange r) override { return note("end", r); }
  // Answers done, so that the report counts as handled.
  std::optional<Done> note(const std::string& what, NSRange r) {
    log.push_back(what + " " + std::to_string(r.location) + "+" + std::to_string(r.length));
    return done;
  }
};

// A video whose track has no size: natural size zero.
class DegenerateAsset : public AVAsset {
 public:
  // The duration is valid although no frame can be made, so the two can be checked apart.
  CMTime duration() const override { return CMTimeMake(10, 1); }
  std::vector<AVAssetTrack> tracks() const override {
    AVAssetTrack track;
    track.trackID = 1;
    track.mediaType = AVMediaTypeVideo;
    track.timeRange = {kCMTimeZero, CMTimeMake(10, 1)};
    return {track};
  }
  bool isPlayable() const override { return true; }
};

class HXVideoTrimmerViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    trimmer = HXVideoTrimmerView::create({0, 100, 375, 80});
    trimmer->setDelegate(ranges);
    window()->addSubview(trimmer);
  }

  // One frame per second, so the frame count is also the length in seconds. The file name is
  // fixed: a second call within a test writes to the same path.
  std::shared_ptr<AVAsset> video(int width, int height, int seconds) {
    VideoFixture fixture;
    fixture.width = width, fixture.height = height, fixture.fps = 1, fixture.frames = seconds;
    EXPECT_TRUE(MediaFixtures::writeVideo(dir.file("v.mp4"), fixture));
    auto asset = AVURLAsset::URLAssetWithURL(dir.file("v.mp4"));
    EXPECT_FALSE(asset->loadSynchronously());
    return asset;
  }

  // The range in the strip's own coordinates, whose y starts at 0 and not at the strip's place in
  // the trimmer.
  CGRect range() const { return trimmer->gridView()->gridRect(); }
  // A drag along the strip's middle line (window y 140) between two x positions.
  void drag(double from, double to) {
    runUntilIdle();  // the handles are laid out on the range
    // The middle point gives the drag a move before its final position, so the handles see more
    // than a jump.
    Device::current().touchscreen().drag({{from, 140}, {(from + to) / 2, 140}, {to, 140}});
    runUntilIdle();
  }

  TempDir dir;
  // The fixture holds the delegate because the trimmer keeps only a weak pointer to it.
  std::shared_ptr<Ranges> ranges = std::make_shared<Ranges>();
  std::shared_ptr<HXVideoTrimmerView> trimmer;
};
}  // namespace

// The strip is 80 - 2 * 12 = 56 high. Handles are 25 wide and centred on the range's edges, so
// edges at 100 and 300 put them at 87.5 and 287.5, and the middle part fills the 175 points
// between them. The default smallest width is 0.33 of the strip, about 123.75.
TEST_F(HXVideoTrimmerViewTest, TheGeometryOfTheEightyPointTrimmer) {
  EXPECT_EQ(trimmer->contentView()->frame(), (CGRect{0, 12, 375, 56}));
  EXPECT_EQ(trimmer->gridView()->frame(), (CGRect{0, 12, 375, 56}));
  EXPECT_EQ(trimmer->startTimeLabel()->frame(), (CGRect{0, 0, 60, 11}));
  EXPECT_EQ(trimmer->endTimeLabel()->frame(), (CGRect{315, 0, 60, 11}));
  EXPECT_EQ(trimmer->totalTimeLabel()->frame(), (CGRect{157.5, 69, 60, 11}));
  EXPECT_EQ(trimmer->startTimeLabel()->text(), "00:00");
  trimmer->setGridRange({100, 200}, false);
  trimmer->gridView()->layoutIfNeeded();
  EXPECT_EQ(trimmer->gridView()->leftCornerView()->frame(), (CGRect{87.5, -1, 25, 58}));
  EXPECT_EQ(trimmer->gridView()->rightCornerView()->frame(), (CGRect{287.5, -1, 25, 58}));
  EXPECT_EQ(trimmer->gridView()->centerCornerView()->frame(), (CGRect{112.5, -1, 175, 58}));
  EXPECT_NEAR(trimmer->controlMinWidth(), 375 * 0.33, 1e-4);
  EXPECT_EQ(trimmer->controlMaxWidth(), 375);
}

// The finger travels 150 points left but the edge has only 100 to go. The right edge stays at 300,
// so the width grows from 200 to 300. The first report carries the range from before any movement.
TEST_F(HXVideoTrimmerViewTest, TheLeftHandleStopsAtTheStripsLeftEndKeepingTheRightEdge) {
  trimmer->setGridRange({100, 200}, false);
  drag(100, -50);
  EXPECT_EQ(range(), (CGRect{0, 0, 300, 56}));
  ASSERT_FALSE(ranges->log.empty());
  EXPECT_EQ(ranges->log.front(), "begin 100+200");
  EXPECT_EQ(ranges->log.back(), "end 0+300");
  EXPECT_TRUE(trimmer->gridView()->bg_gridLayer()->isHidden());
}

// The handle starts at 50 + 200 = 250, and the strip leaves room for a width of 375 - 50 = 325.
TEST_F(HXVideoTrimmerViewTest, TheRightHandleStopsAtTheStripsEnd) {
  trimmer->setGridRange({50, 200}, false);
  drag(250, 900);
  EXPECT_EQ(range(), (CGRect{50, 0, 325, 56}));
}

// Each drag starts at the centre of the range: 175 for 100 to 250, then 75 once the range has
// moved to 0 to 150. The right stop is 375 - 150 = 225.
TEST_F(HXVideoTrimmerViewTest, TheMiddleKeepsItsWidthAndStopsAtBothEnds) {
  trimmer->setGridRange({100, 150}, false);
  drag(175, -400);
  EXPECT_EQ(range(), (CGRect{0, 0, 150, 56}));
  drag(75, 900);
  EXPECT_EQ(range(), (CGRect{225, 0, 150, 56}));
}

TEST_F(HXVideoTrimmerViewTest, AHandleBeingTouchedStopsTheOthersUntilADragEnds) {
  trimmer->setGridRange({100, 200}, false);
  runUntilIdle();
  auto grid = trimmer->gridView();
  // The left handle reaches 12.5 points past the range's edge, beyond the bounds at x 0.
  trimmer->setGridRange({0, 200}, false);
  runUntilIdle();
  EXPECT_TRUE(grid->pointInside({-10, 28}));
  EXPECT_FALSE(grid->pointInside({-20, 28}));
  // The hit test alone disables the other handles; no touch has been sent yet.
  EXPECT_EQ(grid->hitTest({-10, 28}), grid->leftCornerView());
  EXPECT_TRUE(grid->leftCornerView()->isEnabled());
  EXPECT_FALSE(grid->rightCornerView()->isEnabled());
  EXPECT_FALSE(grid->centerCornerView()->isEnabled());
  // A real drag on the left handle, whose end enables the others again. Its 35 points leave a
  // width of 165, above the smallest width.
  drag(5, 40);
  EXPECT_TRUE(grid->rightCornerView()->isEnabled());
  EXPECT_TRUE(grid->centerCornerView()->isEnabled());
}

// Limits out of range are clamped, while a negative progress and an image count of 0 are ignored
// and leave the earlier value in place.
TEST_F(HXVideoTrimmerViewTest, TheWidthsClampsTheProgressAndTheImageCount) {
  trimmer->setControlMinWidth(1000);
  EXPECT_EQ(trimmer->controlMinWidth(), 375);
  trimmer->setControlMinWidth(0.3);
  EXPECT_EQ(trimmer->controlMinWidth(), 1);
  trimmer->setProgress(0.5);
  EXPECT_EQ(trimmer->gridView()->slider()->frame().origin.x, 187.5);
  trimmer->setProgress(-1);
  EXPECT_EQ(trimmer->gridView()->slider()->frame().origin.x, 187.5);
  trimmer->setMaxImageCount(0);
  EXPECT_EQ(trimmer->maxImageCount(), 15);
}

// 3600 s is 60 minutes, which wraps to 0, and 3725 s is 62 minutes and 5 s, which wraps to 02:05.
TEST_F(HXVideoTrimmerViewTest, MinutesAndSecondsDropTheHours) {
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {3600, "00:00"}, {3725, "02:05"}};
  for (const auto& c : cases) EXPECT_EQ(HXVideoTrimmerView::getMMSSWithSecond(c.seconds), c.text) << c.seconds;
}

TEST_F(HXVideoTrimmerViewTest, EndsRoundingToTheSameSecondShowTheSameLabel) {
  trimmer->setAsset(video(64, 48, 10));
  runUntilIdle();
  // A width of 15 is below the smallest width for drags, yet a range set from code keeps it;
  // widened to 123.75 it would end near 6 s.
  trimmer->setGridRange({100, 15}, false);  // 2.67 s to 3.07 s
  EXPECT_EQ(trimmer->startTimeLabel()->text(), "00:03");
  EXPECT_EQ(trimmer->endTimeLabel()->text(), "00:03");
  EXPECT_EQ(trimmer->totalTimeLabel()->text(), "00:00");
}

TEST_F(HXVideoTrimmerViewTest, FifteenThumbnailsPlacedByTheirStep) {
  trimmer->setAsset(video(64, 48, 10));
  runUntilIdle();
  const auto& thumbnails = trimmer->contentView()->subviews();
  ASSERT_EQ(thumbnails.size(), 15u);
  const double scale = UIScreen::mainScreen().scale();
  const double step = 375 / 15.0;  // narrower than a thumbnail: the step places them
  std::vector<double> xs;
  for (const auto& view : thumbnails) xs.push_back(view->frame().origin.x);
  // Sorted because the order in which the thumbnails were added is not what is tested.
  std::sort(xs.begin(), xs.end());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(xs[i], step * double(i));
  // The requested size is in pixels: the strip's height of 56 and the matching 4:3 width, both
  // times the screen scale.
  EXPECT_NEAR(trimmer->imageGenerator()->maximumSize().width, 64.0 / 48 * 56 * scale, 1e-9);
  EXPECT_NEAR(trimmer->imageGenerator()->maximumSize().height, 56 * scale, 1e-9);
}

TEST_F(HXVideoTrimmerViewTest, AWideStripAsksForMoreThumbnails) {
  auto wide = HXVideoTrimmerView::create({0, 0, 2000, 80});
  window()->addSubview(wide);
  wide->setAsset(video(48, 64, 10));
  runUntilIdle();
  const double w = 48.0 / 64 * 56 * UIScreen::mainScreen().scale();
  // Repeats the view's rule so that the test holds at different screen scales. At scale 2 a
  // thumbnail counts as 84 wide, 15 cover only 1260 of 2000, and 24 are expected.
  const auto expected = static_cast<size_t>(15 * w < 2000 ? 2000 / w + 1 : 15);
  EXPECT_EQ(wide->contentView()->subviews().size(), expected);
}

// A zero size divides 0 by 0, and both that and an infinite ratio must come out as 0. The rotated
// 64 by 48 track gives 48 / 64 * 112 = 84. With no usable width the generator is limited to a
// square of the strip's height, and the duration is still taken over.
TEST_F(HXVideoTrimmerViewTest, ATrackWithoutSizeGetsSquareThumbnailsInsteadOfUnboundedOnes) {
  EXPECT_EQ(HXVideoTrimmerView::thumbnailWidth({0, 0}, {}, 112), 0);
  EXPECT_EQ(HXVideoTrimmerView::thumbnailWidth({64, 0}, {}, 112), 0);
  EXPECT_EQ(HXVideoTrimmerView::thumbnailWidth({64, 48}, {0, 1, -1, 0, 0, 0}, 112), 84);
  trimmer->setAsset(std::make_shared<DegenerateAsset>());
  runUntilIdle();
  EXPECT_EQ(trimmer->imageGenerator()->maximumSize(), (CGSize{56, 56}));
  EXPECT_TRUE(trimmer->contentView()->subviews().empty());  // the frames fail: none added
  EXPECT_EQ(trimmer->totalDuration(), 10);
}

TEST_F(HXVideoTrimmerViewTest, TheTrimmerAsSeen) {
  VideoFixture fixture;
  // 50 frames at 5 per second make 10 s.
  fixture.width = 96, fixture.height = 64, fixture.fps = 5, fixture.frames = 50, fixture.numbered = true;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("seen.mp4"), fixture));
  auto asset = AVURLAsset::URLAssetWithURL(dir.file("seen.mp4"));
  ASSERT_FALSE(asset->loadSynchronously());
  auto stage = std::make_shared<UIView>(CGRect{0, 0, 375, 100});
  stage->setBackgroundColor(UIColor::blackColor());
  auto shown = HXVideoTrimmerView::create({0, 10, 375, 80});
  stage->addSubview(shown);
  shown->setAsset(asset);
  runUntilIdle();
  shown->setGridRange({60, 220}, false);
  shown->setProgress(0.4);
  // The stage is in no window, so layout is forced here to have the handles on the new range
  // before drawing.
  stage->layoutIfNeeded();
  shown->gridView()->layoutIfNeeded();
  auto shot = UIViewRenderer::renderView(*stage, 2);
  ASSERT_TRUE(shot);
  // The range runs from 60 to 280: 1.6 s rounds to 2 and 7.47 s to 7.
  EXPECT_EQ(shown->startTimeLabel()->text(), "00:02");
  EXPECT_EQ(shown->endTimeLabel()->text(), "00:07");
  EXPECT_EQ(shown->totalTimeLabel()->text(), "00:05");
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/trimmer.png", 8), 0.002);
}
