// A small sample screen rendered and compared with the reference picture kept beside this
// test. Set VEXO_UPDATE_SNAPSHOTS=1 to write a new reference after a deliberate change.
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
constexpr const char* kReference = "testdata/sample-screen.png";

class Fruit : public UITableViewDataSource {
 public:
  int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 5; }
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
    static const char* names[] = {"Apple", "Banana", "Cherry", "Date", "Elderberry"};
    auto cell = t.dequeueReusableCellWithIdentifier("fruit", p);
    cell->textLabel()->setText(names[p.row]);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }
};

class SampleController : public UIViewController {
 public:
  std::shared_ptr<Fruit> fruit = std::make_shared<Fruit>();

 protected:
  void viewDidLoad() override {
    setTitle("Sample");
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(20, 16, 335, 30));
    label->setText("Hello, vexo");
    label->setFont(UIFont::boldSystemFontOfSize(22));
    v->addSubview(label);

    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(CGRectMake(20, 60, 150, 44));
    button->setTitle("Tap me", UIControlStateNormal);
    button->layer()->setCornerRadius(8);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(UIColor::systemBlueColor());
    v->addSubview(button);

    // A small gradient, made here so the test needs no image file.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) rgba.insert(rgba.end(), {uint8_t(x * 4), uint8_t(y * 4), 200, 255});
    auto image = UIImageView::initWithImage(UIImage::imageWithCGImage(CGImage::withPixels(64, 64, rgba)));
    image->setFrame(CGRectMake(200, 50, 64, 64));
    image->layer()->setCornerRadius(32);
    image->setClipsToBounds(true);
    v->addSubview(image);

    auto table = std::make_shared<UITableView>(CGRectMake(0, 130, 375, 220));
    table->setDataSource(fruit);
    v->addSubview(table);
  }
};

class UISnapshotReferenceTest : public UIKitFixture {};

}  // namespace

TEST_F(UISnapshotReferenceTest, SampleScreenMatchesTheReference) {
  Device::current().setProfile(DeviceProfile::phoneWithoutNotch());
  auto w = window();
  auto root = std::make_shared<SampleController>();
  auto nav = UINavigationController::initWithRootViewController(root);
  w->setRootViewController(nav);
  runUntilIdle();
  auto shot = UIViewRenderer::renderScreen(1);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 375);

  // Text may be anti-aliased a little differently by another version of the font stack.
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, kReference, 24), 0.005) << "reference " << kReference;

  // A few regions that must hold whatever the reference says.
  EXPECT_EQ(shot->pixelAt(5, 30)[0], 248);    // the navigation bar (under the status bar)
  EXPECT_EQ(shot->pixelAt(95, 64 + 60)[2], 255);  // the button's border, on its top edge
  EXPECT_EQ(shot->pixelAt(232, 64 + 82), (std::array<uint8_t, 4>{128, 128, 200, 255}));  // the image's middle
  EXPECT_EQ(shot->pixelAt(201, 64 + 51), (std::array<uint8_t, 4>{255, 255, 255, 255}));  // clipped to a circle
}
