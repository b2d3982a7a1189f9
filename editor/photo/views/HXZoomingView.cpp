/*
 * Builds a stack of four layers and treats it as one editable picture. Creation makes the layers,
 * adds them bottom to top and attaches them to the view's protocol record, so protocol calls that
 * end here reach the same objects as the accessors. The view tree holds the layers and the members
 * only watch them, so each use locks the pointer first and skips a layer that has gone. Saving,
 * restoring and region rendering all walk these layers.
 */
#include "editor/photo/views/HXZoomingView.h"

#include <algorithm>

#include "editor/photo/brushes/HXMosaicBrush.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "editor/photo/common/UIViewHXMECommon.h"
#include "editor/photo/filters/HXContext.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
// Used both as a limit on the ratio of the sides and as a number of screens. On a 375 point wide
// screen a picture is large once wider than 12.5 * 375 = 4687.5.
constexpr double kLargeRatio = 12.5;
}  // namespace

// setUp runs after make_shared and not in the constructor, because attached() finds a view's
// record through its owning pointer. Without an owner the layer links would go to a scratch record
// and be lost.
std::shared_ptr<HXZoomingView> HXZoomingView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXZoomingView>(frame);
  view->setUp();
  return view;
}

HXZoomingView::~HXZoomingView() { clearProtocolxecutor(*this); }

void HXZoomingView::setUp() {
  setBackgroundColor(UIColor::clearColor());
  setContentMode(UIViewContentMode::ScaleAspectFit);
  auto imageView = std::make_shared<HXDataFilterImageView>(bounds());
  imageView->setBackgroundColor(UIColor::clearColor());
  imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
  addSubview(imageView);
  imageView_ = imageView;
  auto canvas = [this](std::shared_ptr<HXBrush> brush) {
    auto view = std::make_shared<HXDrawView>(bounds());
    view->setBrush(std::move(brush));
    // Canvases start without touches; setDrawEnable and setSplashEnable turn them on.
    view->setUserInteractionEnabled(false);
    addSubview(view);
    return view;
  };
  // The order of these additions is the stacking order: splash lies under draw, and the sticker
  // layer comes last, on top.
  auto splash = canvas(std::make_shared<HXMosaicBrush>());
  splashView_ = splash;
  auto draw = canvas(std::make_shared<HXPaintBrush>());
  drawView_ = draw;
  auto sticker = HXStickerView::initWithFrame(bounds());
  addSubview(sticker);
  stickerView_ = sticker;
  setHx_displayView(*this, imageView);
  setHx_drawView(*this, draw);
  setHx_stickerView(*this, sticker);
  setHx_splashView(*this, splash);
}

void HXZoomingView::setMoveCenter(HXStickerView::MoveCenter moveCenter) {
  // The member takes its copy first, since the next line moves the argument away.
  moveCenter_ = moveCenter;
  if (auto sticker = stickerView()) sticker->setMoveCenter(std::move(moveCenter));
}

void HXZoomingView::setImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations) {
  image_ = image;
  auto imageView = imageView_.lock();
  if (!imageView) return;
  if (image) {
    const CGSize size = image->size();
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    // The zero checks come first, so the divisions below never see an empty side. The comparison
    // is strict: 100 x 1250 gives exactly 12.5 and is not large, 100 x 1300 gives 13 and is.
    const bool large = size.width > 0 && size.height > 0 &&
                       (std::max(size.height / size.width, size.width / size.height) > kLargeRatio ||
                        size.width > kLargeRatio * screen.width || size.height > kLargeRatio * screen.height);
    // A picture with frames gets the default context whatever its size. With a null image this is
    // skipped and the former context type stays.
    imageView->setContextType(!image->images().empty() || !large ? HXContextTypeDefault : HXContextTypeLargeImage);
  }
  imageView->setImageByUIImage(image, durations);
}

void HXZoomingView::layoutSubviews() {
  UIView::layoutSubviews();
  // Iterates over a copy, so a change to the child list during setFrame can't upset the loop.
  for (const auto& child : std::vector<std::shared_ptr<UIView>>(subviews())) child->setFrame(bounds());
}

std::optional<HXZoomingViewData> HXZoomingView::photoEditData() const {
  HXZoomingViewData data;
  if (auto draw = drawView()) data.HXZoomingViewData_draw = draw->data();
  if (auto sticker = stickerView()) data.HXZoomingViewData_sticker = sticker->data();
  if (auto splash = splashView()) data.HXZoomingViewData_splash = splash->data();
  if (auto imageView = this->imageView()) data.HXZoomingViewData_filter = imageView->data();
  if (!data.HXZoomingViewData_draw && !data.HXZoomingViewData_sticker && !data.HXZoomingViewData_splash &&
      !data.HXZoomingViewData_filter)
    return std::nullopt;
  return data;
}

void HXZoomingView::setPhotoEditData(const std::optional<HXZoomingViewData>& data) {
  // No data becomes a state with four empty entries, so each layer is still called and handed an
  // empty value instead of being left alone.
  const HXZoomingViewData state = data.value_or(HXZoomingViewData{});
  if (auto draw = drawView()) draw->setData(state.HXZoomingViewData_draw);
  if (auto sticker = stickerView()) sticker->setData(state.HXZoomingViewData_sticker);
  if (auto splash = splashView()) splash->setData(state.HXZoomingViewData_splash);
  if (auto imageView = this->imageView()) imageView->setData(state.HXZoomingViewData_filter);
}

std::shared_ptr<UIImage> HXZoomingView::editOtherImagesInRect(const CGRect& rect, double radians) {
  std::vector<std::shared_ptr<UIImage>> captures;
  captures.reserve(3);
  // Subviews run bottom to top, so the captures are already in merging order.
  for (const auto& child : std::vector<std::shared_ptr<UIView>>(subviews())) {
    if (child == imageView()) continue;
    if (auto canvas = std::dynamic_pointer_cast<HXDrawView>(child); canvas && canvas->count() == 0) continue;
    if (auto sticker = std::dynamic_pointer_cast<HXStickerView>(child); sticker && sticker->count() == 0) continue;
    if (auto capture = HXME_captureImageAtFrame(*child, rect)) captures.push_back(capture);
  }
  if (captures.empty()) return nullptr;
  auto merged = HXME_mergeimages(captures);
  // The turn is applied once to the merged picture, which keeps the layers aligned with each
  // other.
  if (merged && radians != 0) merged = HXME_imageRotatedByRadians(*merged, radians);
  return merged;
}
