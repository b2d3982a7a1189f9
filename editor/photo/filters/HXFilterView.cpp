/*
 * Recolours a picture with a 4 x 5 colour matrix chosen by number and shows it in an image view
 * that fills the view. The unfiltered picture stays in defaultImage_ and each change of type
 * starts from it, so effects don't pile up. New pictures and restored edit states both end in
 * setCmType, which does the recolouring.
 */
#include "editor/photo/filters/HXFilterView.h"

#include <array>

#include "editor/photo/brushes/HXImageUtil.h"
#include "platform/ui/UIImageView.h"

namespace {
using Matrix = std::array<float, 20>;
// Rows: output red, green, blue, alpha; each the weights of the input R, G, B, A and an
// offset in 0..255 units. Types 1, 7, 10, 14 and 15 are the fixed presets; the others are
// ours (docs/architecture.md lists them).
constexpr float kS = -0.1543f, kM = -0.3047f, kL = -0.041f;  // (1 - 1.5) x the luminance weights
// Each row adds up to 1, so a grey keeps its level apart from rounding: 0.5 + 0.1543 + 0.3047 +
// 0.041 = 1 for soft, and 1.5 - 0.5 = 1 for vivid.
constexpr float kSs = 0.1543f, kMs = 0.3047f, kLs = 0.041f;  // (1 - 0.5) x the same
// Type n is entry n - 1, and the range checks use the table's size. Sunset turns (100, 150, 200)
// into (120, 135, 160). Invert takes its base from an opaque alpha: 100 gives -100 + 255 + 1 =
// 156, and 0 gives 256, clamped to 255.
constexpr std::array<Matrix, 17> kMatrices = {{
    {1.7f, 0.1f, 0.1f, 0, -73.1f, 0, 1.7f, 0.1f, 0, -73.1f, 0, 0.1f, 1.6f, 0, -73.1f, 0, 0, 0, 1, 0},  // 1 punch
    {1.1f, 0, 0, 0, 10, 0, 1, 0, 0, 5, 0, 0, 0.85f, 0, 0, 0, 0, 0, 1, 0},                              // 2 warm
    {0.9f, 0, 0, 0, 0, 0, 1, 0, 0, 5, 0, 0, 1.15f, 0, 10, 0, 0, 0, 1, 0},                              // 3 cool
    {1, 0, 0, 0, 30, 0, 1, 0, 0, 30, 0, 0, 1, 0, 30, 0, 0, 0, 1, 0},                                   // 4 bright
    {0.75f, 0, 0, 0, 0, 0, 0.75f, 0, 0, 0, 0, 0, 0.75f, 0, 0, 0, 0, 0, 1, 0},                          // 5 dark
    {1.4f, 0, 0, 0, -51.2f, 0, 1.4f, 0, 0, -51.2f, 0, 0, 1.4f, 0, -51.2f, 0, 0, 0, 1, 0},              // 6 contrast
    {1.2f, 0, 0, 0, 0, 0, 0.9f, 0, 0, 0, 0, 0, 0.8f, 0, 0, 0, 0, 0, 1, 0},                             // 7 sunset
    {1.5f + kS, kM, kL, 0, 0, kS, 1.5f + kM, kL, 0, 0, kS, kM, 1.5f + kL, 0, 0, 0, 0, 0, 1, 0},         // 8 vivid
    {0.5f + kSs, kMs, kLs, 0, 0, kSs, 0.5f + kMs, kLs, 0, 0, kSs, kMs, 0.5f + kLs, 0, 0, 0, 0, 0, 1, 0},  // 9 soft
    {0.394f, 0.769f, 0.189f, 0, 0, 0.349f, 0.6856f, 0.168f, 0, 0, 0.272f, 0.534f, 0.131f, 0, 0, 0, 0, 0, 1, 0},  // 10 sepia
    {0.8f, 0, 0, 0, 40, 0, 0.8f, 0, 0, 40, 0, 0, 0.8f, 0, 40, 0, 0, 0, 1, 0},                          // 11 faded
    {1.1f, 0.1f, 0, 0, 0, 0, 0.9f, 0, 0, 0, 0.1f, 0, 1, 0, 10, 0, 0, 0, 1, 0},                         // 12 rose
    {0.85f, 0, 0, 0, 0, 0.1f, 1.1f, 0, 0, 0, 0, 0, 0.85f, 0, 0, 0, 0, 0, 1, 0},                        // 13 forest
    {0.33f, 0.59f, 0.11f, 0, 0, 0.33f, 0.59f, 0.11f, 0, 0, 0.33f, 0.59f, 0.11f, 0, 0, 0, 0, 0, 1, 0},  // 14 grey
    {-1, 0, 0, 1, 1, 0, -1, 0, 1, 1, 0, 0, -1, 1, 1, 0, 0, 0, 1, 0},                                   // 15 invert
    {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},                                      // 16 swap
    {0.5f, 0, 0, 0, 0, 0, 0.6f, 0, 0, 0, 0, 0, 0.9f, 0, 20, 0, 0, 0, 1, 0},                            // 17 night
}};
}  // namespace

std::shared_ptr<UIImage> HXImageForColorMatrixType(const std::shared_ptr<UIImage>& image, uint64_t type) {
  // Type 0 must be caught before type - 1, which would wrap to a huge index as the type is
  // unsigned. Returning the same pointer lets callers see that nothing was changed.
  if (!image || type < 1 || type > kMatrices.size()) return image;
  return HXImageUtil::hx_imageWithImage(image, kMatrices[type - 1].data());
}

// Views have to be made here: the constructor alone adds no image view, and the setters would then
// store their values but show nothing.
std::shared_ptr<HXFilterView> HXFilterView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXFilterView>(frame);
  view->customInit();
  return view;
}

void HXFilterView::customInit() {
  setBackgroundColor(UIColor::clearColor());
  setContentMode(UIViewContentMode::ScaleAspectFit);
  auto image = std::make_shared<UIImageView>(bounds());
  image->setBackgroundColor(UIColor::clearColor());
  image->setContentMode(UIViewContentMode::ScaleAspectFit);
  addSubview(image);
  // Only a weak reference, as the subview list owns the image view. Once that is gone imageView()
  // gives null, which is why each use checks it.
  imageView_ = image;
}

void HXFilterView::layoutSubviews() {
  UIView::layoutSubviews();
  if (auto image = imageView()) image->setFrame(bounds());
}

void HXFilterView::setImage(std::shared_ptr<UIImage> image) {
  defaultImage_ = std::move(image);
  if (auto view = imageView()) view->setImage(defaultImage_);
  // Puts the new picture through the type already chosen, so picture and type can be set in either
  // order.
  setCmType(cmType_);
}

std::shared_ptr<UIImage> HXFilterView::filterImage() const {
  auto view = imageView();
  return view ? view->image() : nullptr;
}

void HXFilterView::setCmType(uint64_t type) {
  // Stored even when it has no matrix: 18 reads back as 18, shows the plain picture and gives no
  // edit state.
  cmType_ = type;
  if (auto view = imageView()) view->setImage(HXImageForColorMatrixType(defaultImage_, type));
}

std::optional<HXFilterViewEditData> HXFilterView::data() const {
  // A type without a matrix changes nothing, so there is nothing to restore.
  if (cmType_ < 1 || cmType_ > kMatrices.size()) return std::nullopt;
  return HXFilterViewEditData{cmType_};
}

// No state maps to type 0, which brings the unfiltered picture back.
void HXFilterView::setData(const std::optional<HXFilterViewEditData>& data) { setCmType(data ? data->HXFilterViewData : 0); }
