// The zoomable preview: fit and centring, zoom limits, the crop room, taps, one request at a
// time and the download progress.
#include "plugins/media/picker/VNQMPhotoPreviewView.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIScrollView.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMPreviewTestLibrary.h"
#include "plugins/media/picker/VNQMProgressView.h"

namespace {

// The view is 320 x 480, so its scroll view is 300 wide.
class VNQMPhotoPreviewViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    library_ = std::make_unique<VNQMPreviewTestLibrary>();
    view_ = VNQMPhotoPreviewView::initWithFrame(CGRectMake(0, 0, 320, 480));
    window()->addSubview(view_);
    // Without a layout pass the scroll view would have no width yet, and the fits in the tests
    // divide by it.
    view_->layoutIfNeeded();
  }
  // Taken down in the reverse order of SetUp, so the view goes while the library and the fixture
  // still exist.
  void TearDown() override {
    view_->removeFromSuperview();
    view_ = nullptr;
    library_ = nullptr;
    UIKitFixture::TearDown();
  }
  static std::shared_ptr<UIImage> picture(double w, double h) {
    return UIImage::imageWithData(VNTestMedia::blackPicture(int(w), int(h), "png"));
  }
  // Sets the image directly, without a request, and fits it at the current zoom scale. A width of
  // 0 stands for no picture.
  CGRect fitted(double w, double h) {
    view_->imageView()->setImage(w > 0 ? picture(w, h) : nullptr);
    view_->resizeSubviews();
    return view_->imageContainerView()->frame();
  }
  // The point is given in the view's coordinates and converted through the window to the screen.
  // The second that passes afterwards lets the single tap give up waiting for another tap and lets
  // zoom animations finish.
  void tap(CGPoint at, int taps) {
    auto p = window()->convertToScreen(view_->convertPoint(at, nullptr));
    Device::current().touchscreen().tap({p.x, p.y}, taps);
    advance(1);
    runUntilIdle();
  }
  std::unique_ptr<VNQMPreviewTestLibrary> library_;
  std::shared_ptr<VNQMPhotoPreviewView> view_;
};

// The area is 300 x 480, so pictures with a ratio of height to width above 1.6 start at the top.
// For 200 x 100 the height is 150 and the top edge (480 - 150) / 2 = 165. The content height never
// drops below 480.
TEST_F(VNQMPhotoPreviewViewTest, PicturesFitTheWidthAndShortOnesAreCentred) {
  EXPECT_EQ(view_->scrollView()->frame(), CGRectMake(10, 0, 300, 480));
  EXPECT_EQ(view_->progressView()->frame(), CGRectMake(140, 220, 40, 40));
  struct Case {
    double w, h;
    CGRect container;
    double contentHeight;
  } cases[] = {
      {200, 100, CGRectMake(0, 165, 300, 150), 480},   // wide: centred
      {100, 400, CGRectMake(0, 0, 300, 1200), 1200},   // tall: from the top, scrolls
      {300, 480, CGRectMake(0, 0, 300, 480), 480},     // exactly as tall as the view: centred
      {300, 481, CGRectMake(0, 0, 300, 480), 480},     // taller by at most a point: cut
      {300, 482, CGRectMake(0, 0, 300, 482), 482},
      {0, 0, CGRectMake(0, 0, 300, 480), 480},         // nothing yet: the view's height
      {3000, 1, CGRectMake(0, 0, 300, 480), 480},      // under a point high: the view's height
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitted(c.w, c.h), c.container) << c.w << "x" << c.h;
    EXPECT_EQ(view_->scrollView()->contentSize(), CGSizeMake(300, c.contentHeight)) << c.w << "x" << c.h;
    EXPECT_EQ(view_->imageView()->frame(), CGRectMake(0, 0, c.container.size.width, c.container.size.height));
  }
}

// The panorama's ratio of 3 is twice the threshold of 1.5, which doubles 4 to 8 and 2.5 to 5.
// Going on to the square shows that the limit is worked out afresh and that nothing of the earlier
// asset remains in it.
TEST_F(VNQMPhotoPreviewViewTest, ZoomLimitFollowsTheCropFlagAndWidePicturesOnEveryAsset) {
  auto panorama = library_->photo(600, 200), square = library_->photo(100, 100);
  struct Case {
    std::shared_ptr<VNQMAssetModel> model;
    bool crop;
    double maximum;
  } cases[] = {{panorama, true, 8.0}, {panorama, false, 5.0}, {square, true, 4.0}, {square, false, 2.5}};
  for (const auto& c : cases) {
    view_->setAllowCrop(c.crop);
    view_->setAsset(c.model->asset);
    EXPECT_DOUBLE_EQ(view_->scrollView()->maximumZoomScale(), c.maximum) << c.crop;
    view_->setAllowCrop(c.crop);  // the flag again, with the asset held
    EXPECT_DOUBLE_EQ(view_->scrollView()->maximumZoomScale(), c.maximum) << c.crop;
  }
  EXPECT_DOUBLE_EQ(view_->scrollView()->minimumZoomScale(), 1.0);
}

TEST_F(VNQMPhotoPreviewViewTest, CropModeLeavesRoomToBringEveryEdgeUnderTheFrame) {
  // Neither setter fits the picture again, so both come before the call to fitted. The frame's
  // right edge is at 310, 10 beyond the scroll view's width, hence a width gain of -10.
  view_->setCropRect(CGRectMake(10, 90, 300, 300));
  view_->setAllowCrop(true);
  fitted(200, 100);  // 300 x 150, shorter than the crop frame: no height gain
  // The height gain is (150 - 300) / 2 = -75. With both gains negative the insets stay at zero.
  EXPECT_EQ(view_->scrollView()->contentSize(), CGSizeMake(300 - 10, 480 - 75));
  EXPECT_EQ(view_->scrollView()->contentInset(), UIEdgeInsetsZero);
  fitted(100, 400);  // 300 x 1200
  // The container counts as no higher than the page, so the gain is (480 - 300) / 2 = 90. That one
  // positive gain is enough to set the insets, with the frame's x of 10 on the left.
  EXPECT_EQ(view_->scrollView()->contentSize(), CGSizeMake(290, 1200 + 90));
  EXPECT_EQ(view_->scrollView()->contentInset(), UIEdgeInsetsMake(90, 10, 0, 0));
}

TEST_F(VNQMPhotoPreviewViewTest, DoubleTapZoomsAroundThePointAndBackSingleTapWaitsForIt) {
  fitted(300, 480);
  int singles = 0;
  view_->singleTapGestureBlock = [&] { ++singles; };
  tap({200, 300}, 2);
  auto scroll = view_->scrollView();
  // The Part's rectangle, a view's width over the maximum, fits the narrower scroll view.
  EXPECT_NEAR(scroll->zoomScale(), 2.5 * 300 / 320, 1e-9);
  EXPECT_EQ(singles, 0);
  // The tap point (190, 300 in the picture) is near the middle of the scroll view.
  const double s = scroll->zoomScale();
  // The tapped point times the scale, less half of the scroll view's 300 x 480, puts that point in
  // the middle. At 2.34375 this gives about 295 and 463, well inside the content, so the offset
  // isn't held back at an edge.
  EXPECT_NEAR(scroll->contentOffset().x, 190 * s - 150, 1);
  EXPECT_NEAR(scroll->contentOffset().y, 300 * s - 240, 1);
  EXPECT_NEAR(view_->imageContainerView()->center().x, scroll->contentSize().width / 2, 1e-9);
  // The scale is above 1 now, so the same gesture zooms out wherever it lands.
  tap({100, 100}, 2);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.0);
  EXPECT_EQ(singles, 0);
  tap({100, 100}, 1);
  EXPECT_EQ(singles, 1);
}

// No time passes between the two calls, so the first request is still open when the second asset
// is set. The tall picture's 300 x 1200 fit shows whose callback laid out the page.
TEST_F(VNQMPhotoPreviewViewTest, ALaterAssetCancelsTheEarlierRequestAndOnlyItsPictureShows) {
  auto wide = library_->photo(400, 100), tall = library_->photo(100, 400);
  view_->setAsset(wide->asset);
  EXPECT_NE(view_->imageRequestID(), 0);
  view_->setAsset(tall->asset);
  advance(1);
  runUntilIdle();
  auto shown = view_->imageView()->image();
  ASSERT_TRUE(shown);
  EXPECT_LT(shown->size().width, shown->size().height);
  EXPECT_EQ(view_->imageRequestID(), 0);
  EXPECT_EQ(view_->imageContainerView()->frame().size.height, 1200);
}

TEST_F(VNQMPhotoPreviewViewTest, ACloudPhotoShowsItsDownloadFromTwoPercentAndReportsTheEnd) {
  auto cloud = library_->photo(300, 200, true);
  std::vector<double> reported;
  view_->imageProgressUpdateBlock = [&](double p) { reported.push_back(p); };
  view_->setAsset(cloud->asset);
  runUntilIdle();
  advance(0.01);
  runUntilIdle();
  bool sawProgress = false;
  // At most 40 steps of 0.1 seconds, so a download that never ends fails the checks below and
  // doesn't hang the test. An id of 0 marks the end.
  for (int i = 0; i < 40 && view_->imageRequestID() != 0; ++i) {
    if (!view_->progressView()->isHidden()) {
      sawProgress = true;
      EXPECT_GE(view_->progressView()->progress(), 0.02);
    }
    advance(0.1);
    runUntilIdle();
  }
  EXPECT_TRUE(sawProgress);
  EXPECT_EQ(view_->imageRequestID(), 0);
  EXPECT_TRUE(view_->progressView()->isHidden());
  ASSERT_FALSE(reported.empty());
  // The progress handler passes on only values below 1, so this last one comes from the arrival of
  // the picture.
  EXPECT_DOUBLE_EQ(reported.back(), 1);
  for (double p : reported) EXPECT_GE(p, 0.02);
  EXPECT_TRUE(view_->imageView()->image());
}

TEST_F(VNQMPhotoPreviewViewTest, AGifShowsItsStillThenItsAnimation) {
  auto gif = library_->gif();
  view_->setModel(gif);
  advance(1);
  runUntilIdle();
  auto shown = view_->imageView()->image();
  ASSERT_TRUE(shown);
  // Two frames mean that the animation has replaced the still. Its square shape fits as 300 x 300,
  // with (480 - 300) / 2 = 90 above it.
  EXPECT_EQ(shown->images().size(), 2u);
  EXPECT_EQ(view_->imageContainerView()->frame(), CGRectMake(0, 90, 300, 300));
}

}  // namespace
