/*
 * Lays out a row of clip buttons and passes each press on to a delegate. The buttons are built
 * once, when the view first gets a superview, so the frame and the data source must be set before
 * that. A press runs from the button's target through its handler into tapped(), which notes the
 * button's frame and then calls the delegate. The reset and aspect ratio states are kept in fields
 * as well as on the buttons, so they can be set before the buttons exist.
 */
#include "editor/photo/bars/HXClipToolbar.h"

#include <cmath>

#include "editor/photo/bars/HXClipToolbarDelegate.h"
#include "editor/photo/bars/HXEditToolbarDataSource.h"
#include "editor/photo/common/HXSolidCGColor.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIScreen.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {

// Replaces the colour's own alpha, without multiplying by it, on a copy that leaves the caller's
// colour as it was.
CGColor withAlpha(CGColor c, double alpha) {
  c.alpha = alpha;
  return c;
}

// A transparent canvas of the icon's size at the screen's scale, drawn by `draw`.
template <class Draw>
std::shared_ptr<UIImage> icon(CGSize size, UIImageOrientation orientation, Draw draw) {
  // The same scale goes to the canvas and the image, so the icon keeps its size in points. The
  // orientation is only attached to the image: a mirrored icon's pixels are stored as drawn.
  const double scale = UIScreen::mainScreen().scale();
  CGContext ctx(size, scale);
  draw(ctx);
  return UIImage::imageWithCGImage(ctx.makeImage(), scale, orientation);
}
}  // namespace

HXClipToolbar::HXClipToolbar(const CGRect& frame) : UIView(frame) {}

// Needs both crop sides to be at least 1: a width of 200 with a height of 0 does not count, nor
// does a missing option.
bool HXClipToolbar::isCropOnly() {
  auto option = VNQMImageManager::manager()->option();
  return option && option->cropWidth >= 1 && option->cropHeight >= 1;
}

void HXClipToolbar::willMoveToSuperview(UIView* newSuperview) {
  UIView::willMoveToSuperview(newSuperview);
  // The new superview is null when the view is being removed. Clearing the flag keeps a second
  // insertion from adding every button again.
  if (newSuperview && needInit_) {
    needInit_ = false;
    customInit();
  }
}

std::shared_ptr<UIButton> HXClipToolbar::addButton(const CGRect& frame, std::shared_ptr<UIImage> normal,
                                                   std::shared_ptr<UIImage> highlighted,
                                                   void (HXClipToolbar::*action)(UIButton&)) {
  auto button = std::make_shared<UIButton>(frame);
  button->setImage(normal, UIControlStateNormal);
  button->setImage(highlighted, UIControlStateHighlighted);
  button->setImage(highlighted, UIControlStateSelected);
  // The toolbar holds the button as a subview, so a strong capture in the button's action would
  // make a cycle and keep both alive.
  std::weak_ptr<HXClipToolbar> weak = selfAs<HXClipToolbar>();
  button->addTarget(selfAs<NSObject>(), [weak, action](UIControl& sender) {
    if (auto self = weak.lock()) ((*self).*action)(static_cast<UIButton&>(sender));
  }, UIControlEventTouchUpInside);
  addSubview(button);
  return button;
}

void HXClipToolbar::customInit() {
  // The fields named CCW receive the icons from createRotateCWImageWithHighlighted, and these are
  // what the rotate button shows.
  rotateCCWImage_ = createRotateCWImageWithHighlighted(false);
  rotateCCWImage_HL_ = createRotateCWImageWithHighlighted(true);
  resetImage_ = createResetImageWithHighlighted(false);
  resetImage_HL_ = createResetImageWithHighlighted(true);
  clampCCWImage_ = createClampImageWithHighlighted(false);
  clampCCWImage_HL_ = createClampImageWithHighlighted(true);
  setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7));

  const double width = frame().size.width;
  addButton(CGRectMake(10, 0, 44, 44), HXME_imageNamed("EditImageCancelBtn.png"),
            HXME_imageNamed("EditImageCancelBtn_HL.png"), &HXClipToolbar::clippingCancel);
  addButton(CGRectMake(width - 44 - 10, 0, 44, 44), HXME_imageNamed("EditImageConfirmBtn.png"),
            HXME_imageNamed("EditImageConfirmBtn_HL.png"), &HXClipToolbar::clippingOk);

  auto source = dataSource();
  // A missing data source and an empty answer both count as yes, so a button is left out only on
  // an explicit false.
  const bool canRotate = source ? source->hx_clipToolbarCanRotate(*this).value_or(true) : true;
  const bool canAspectRatio = source ? source->hx_clipToolbarCanAspectRatio(*this).value_or(true) : true;
  // Counts the gaps between the buttons from cancel to confirm: four with all the buttons, two
  // with reset alone in the middle.
  const int slots = 4 - (canRotate ? 0 : 1) - (canAspectRatio ? 0 : 1);
  // Divides the distance from the cancel button's left edge, 10, to the confirm button's, width -
  // 54. At a width of 375 with four gaps, d is 77.75: reset lands at 87.75, rotate at 165.5, clamp
  // at 243.25, and one more step reaches confirm at 321.
  const double d = (width - 54 - 10) / slots;

  double x = d + 10;
  auto reset = addButton(CGRectMake(x, 0, 44, 44), resetImage_, resetImage_HL_, &HXClipToolbar::clippingReset);
  // Applies a state that may have been set before the button existed; with a fixed crop size reset
  // starts enabled regardless.
  reset->setEnabled(enableReset_ || isCropOnly());
  resetButton_ = reset;
  if (canRotate) {
    x += d;
    addButton(CGRectMake(x, 0, 44, 44), rotateCCWImage_, rotateCCWImage_HL_, &HXClipToolbar::clippingRotate);
  }
  if (canAspectRatio) {
    x += d;
    auto clamp = addButton(CGRectMake(x, 0, 44, 44), clampCCWImage_, clampCCWImage_HL_, &HXClipToolbar::clippingClamp);
    clamp->setSelected(selectAspectRatio_);
    clampButton_ = clamp;
  }
}

void HXClipToolbar::setEnableReset(bool enable) {
  enableReset_ = enable;
  if (auto reset = resetButton()) reset->setEnabled(enable);
  // A fixed crop size overrides the request: even after setEnableReset(false) both the field and
  // the button end up enabled.
  if (isCropOnly()) {
    enableReset_ = true;
    if (auto reset = resetButton()) reset->setEnabled(true);
  }
}

// Before the buttons are built, or when the clamp button is left out, only the field changes;
// customInit reads it when it makes the button.
void HXClipToolbar::setSelectAspectRatio(bool select) {
  selectAspectRatio_ = select;
  if (auto clamp = clampButton()) clamp->setSelected(select);
}

void HXClipToolbar::tapped(UIButton& button, std::optional<Done> (HXClipToolbarDelegate::*tell)(HXClipToolbar&)) {
  // Stored before the delegate is told, so that it already describes the pressed button during the
  // call. The delegate's optional result is ignored.
  clickViewRect_ = button.frame();
  auto self = selfAs<HXClipToolbar>();  // the delegate may let the toolbar go
  if (auto d = delegate()) ((*d).*tell)(*this);
}

void HXClipToolbar::clippingCancel(UIButton& button) { tapped(button, &HXClipToolbarDelegate::hx_clipToolbarDidCancel); }
void HXClipToolbar::clippingReset(UIButton& button) { tapped(button, &HXClipToolbarDelegate::hx_clipToolbarDidReset); }
void HXClipToolbar::clippingRotate(UIButton& button) { tapped(button, &HXClipToolbarDelegate::hx_clipToolbarDidRotate); }
void HXClipToolbar::clippingClamp(UIButton& button) {
  tapped(button, &HXClipToolbarDelegate::hx_clipToolbarDidAspectRatio);
}
void HXClipToolbar::clippingOk(UIButton& button) { tapped(button, &HXClipToolbarDelegate::hx_clipToolbarDidFinish); }

std::shared_ptr<UIImage> HXClipToolbar::createRotateCCWImageWithHighlighted(bool highlighted) const {
  // The colour is fixed into the pixels, and customInit draws the icons once, so a later change of
  // the title colour does not reach them.
  const CGColor color = HXSolidCGColor(highlighted ? oKButtonTitleColorNormal_ : UIColor::whiteColor());
  return icon(CGSizeMake(18, 21), UIImageOrientation::Up, [&](CGContext& ctx) {
    ctx.fillRect(CGRectMake(0, 9, 12, 12), color);
    CGPath arrow;
    CGPathAddLines(arrow, {CGPointMake(5, 3), CGPointMake(10, 6), CGPointMake(10, 0)});
    CGPathCloseSubpath(arrow);
    ctx.fillPath(arrow, color);
    CGPath curve;
    CGPathMoveToPoint(curve, 10, 3);
    // Starts at the middle of the arrowhead's base, (10, 3). It ends at x = 17.5 so that the
    // stroke, 1 wide, reaches exactly to the canvas edge at 18.
    CGPathAddCurveToPoint(curve, 15, 3, 17.5, 5.91, 17.5, 11);
    ctx.strokePath(curve, color, 1);
  });
}

std::shared_ptr<UIImage> HXClipToolbar::createRotateCWImageWithHighlighted(bool highlighted) const {
  auto ccw = createRotateCCWImageWithHighlighted(highlighted);
  const CGSize size = ccw->size();
  return icon(size, UIImageOrientation::UpMirrored, [&](CGContext& ctx) {
    // Turned by a half turn about the canvas's middle, then shown mirrored: the arrow points
    // the other way round.
    ctx.translateCTM(size.width, size.height);
    // The move has to come before the turn. The turn alone sends (5, 3) to (-5, -3), off the
    // canvas; with the move it lands at (13, 18) on the 18 x 21 canvas.
    ctx.concatCTM(CGAffineTransformMakeRotation(M_PI));
    ctx.drawImage(*ccw->uprightCGImage(), CGRectMake(0, 0, size.width, size.height));
  });
}

std::shared_ptr<UIImage> HXClipToolbar::createResetImageWithHighlighted(bool highlighted) const {
  const CGColor color = HXSolidCGColor(highlighted ? oKButtonTitleColorNormal_ : UIColor::whiteColor());
  return icon(CGSizeMake(22, 18), UIImageOrientation::UpMirrored, [&](CGContext& ctx) {
    CGPath outline;
    // Traces a ring open over one quarter, centred on (13, 9): the outer edge has radius 9 and the
    // inner edge 7, which leaves a band 2 wide. The outline follows both edges and closes into one
    // shape to fill.
    CGPathMoveToPoint(outline, 22, 9);
    CGPathAddCurveToPoint(outline, 22, 13.97, 17.97, 18, 13, 18);
    CGPathAddCurveToPoint(outline, 13, 17.35, 13, 16.68, 13, 16);
    CGPathAddCurveToPoint(outline, 16.87, 16, 20, 12.87, 20, 9);
    CGPathAddCurveToPoint(outline, 20, 5.13, 16.87, 2, 13, 2);
    CGPathAddCurveToPoint(outline, 10.1, 2, 7.62, 3.76, 6.55, 6.27);
    CGPathAddCurveToPoint(outline, 6.2, 7.11, 6, 8.03, 6, 9);
    CGPathAddLineToPoint(outline, 4, 9);
    CGPathAddCurveToPoint(outline, 4, 7.81, 4.23, 6.67, 4.65, 5.63);
    CGPathAddCurveToPoint(outline, 5.28, 4.08, 6.32, 2.74, 7.65, 1.76);
    CGPathAddCurveToPoint(outline, 9.15, 0.65, 11, 0, 13, 0);
    CGPathAddCurveToPoint(outline, 17.97, 0, 22, 4.03, 22, 9);
    CGPathCloseSubpath(outline);
    ctx.fillPath(outline, color);
    CGPath arrow;
    // The base runs from 0 to 10 at y = 9, centred on the band's end, which spans 4 to 6 there.
    CGPathAddLines(arrow, {CGPointMake(5, 15), CGPointMake(10, 9), CGPointMake(0, 9)});
    CGPathCloseSubpath(arrow);
    ctx.fillPath(arrow, color);
  });
}

std::shared_ptr<UIImage> HXClipToolbar::createClampImageWithHighlighted(bool highlighted) const {
  const CGColor color = HXSolidCGColor(highlighted ? oKButtonTitleColorNormal_ : UIColor::whiteColor());
  return icon(CGSizeMake(22, 16), UIImageOrientation::Up, [&](CGContext& ctx) {
    ctx.fillRect(CGRectMake(0, 3, 13, 13), color);
    ctx.fillRect(CGRectMake(0, 0, 22, 2), withAlpha(color, 0.553));
    // Starts at y = 2, where the bar above ends, because two translucent fills that overlapped
    // would show a denser corner.
    ctx.fillRect(CGRectMake(19, 2, 3, 14), withAlpha(color, 0.553));
    ctx.fillRect(CGRectMake(14, 3, 4, 13), withAlpha(color, 0.773));
  });
}
