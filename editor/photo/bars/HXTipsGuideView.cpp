/*
 * Leads the user through a series of tips, leaving one area of the parent view clear at a time.
 * create() builds the subviews, showInView stores the steps and calls next() for the first, and
 * each tap calls next() again. next() copies a step into tipsStr_ and maskRect_, which
 * layoutSubviews reads to place everything, and then reports the step. When the steps run out it
 * calls dismiss(), which fades the overlay, detaches it and runs the completion last.
 */
#include "editor/photo/bars/HXTipsGuideView.h"

#include <algorithm>

#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace {
constexpr double kFade = 0.25;
const UIColor kDim = UIColor::blackColor().colorWithAlphaComponent(0.8);

// Splits the name at its last dot: "icon.jpg" is tried as "icon@2x" and then "icon", both of type
// "jpg". Without a dot the type is "png".
std::shared_ptr<UIImage> lookUp(const std::string& name, const std::string& directory) {
  auto bundle = HX_mediaEditingBundle();
  if (!bundle || name.empty()) return nullptr;
  const auto dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string type = dot == std::string::npos ? "png" : name.substr(dot + 1);
  for (const auto& file : {base + "@2x", base})
    if (auto path = bundle->pathForResource(file, type, directory))
      if (auto image = UIImage::imageWithContentsOfFile(*path)) return image;
  return nullptr;
}
}  // namespace

std::shared_ptr<UIImage> HX_tipGuideViewBundleImageNamed(const std::string& name, const std::string& directory) {
  auto image = lookUp(name, directory);
  // With an empty directory the second search would only repeat the first.
  if (!image && !directory.empty()) image = lookUp(name, "");
  return image;
}

std::shared_ptr<UIImage> HX_tipGuideViewMaskImage(const UIImage& image, const UIColor& color) {
  auto pixels = image.uprightCGImage();
  if (!pixels) return nullptr;
  const CGRect area{{0, 0}, image.size()};
  CGContext context(area.size, image.scale());
  // The colour must go down before the picture, because DestinationIn scales what is already there
  // by the alpha of what follows: a fill of 0.8 under a pixel of alpha 0.5 ends at 0.4.
  context.fillRect(area, {color.red, color.green, color.blue, color.alpha});
  context.setBlendMode(CGBlendMode::DestinationIn);  // keeps the fill where the image is opaque
  context.drawImage(*pixels, area);
  return UIImage::imageWithCGImage(context.makeImage(), image.scale());
}

HXTipsGuideView::HXTipsGuideView() = default;

std::shared_ptr<HXTipsGuideView> HXTipsGuideView::create() {
  auto view = std::make_shared<HXTipsGuideView>();
  view->setUp();
  return view;
}

void HXTipsGuideView::setUp() {
  // Captures the raw this, which holds because the lambda is used only within setUp.
  auto dimming = [this] {
    auto v = std::make_shared<UIView>();
    v->setBackgroundColor(kDim);
    // Touches pass through to the overlay, so a tap anywhere on it moves to the next step.
    v->setUserInteractionEnabled(false);
    addSubview(v);
    return v;
  };
  topMaskView_ = dimming();
  bottomMaskView_ = dimming();
  leftMaskView_ = dimming();
  rightMaskView_ = dimming();
  btnMaskView_ = std::make_shared<UIImageView>();
  // Tinted with the panels' colour so that the picture's edge continues their dimming.
  if (auto frame = HX_tipGuideViewBundleImageNamed("whiteMask2")) btnMaskView_->setImage(HX_tipGuideViewMaskImage(*frame, kDim));
  addSubview(btnMaskView_);
  // Matches the initial arrowName_, so place() need not load it again. The view takes its size
  // from this picture, and layoutSubviews keeps that size for the other arrows.
  arrowView_ = UIImageView::initWithImage(HX_tipGuideViewBundleImageNamed("right_down"));
  addSubview(arrowView_);
  tipsLabel_ = std::make_shared<UILabel>();
  tipsLabel_->setTextColor(UIColor::whiteColor());
  tipsLabel_->setFont(UIFont::boldSystemFontOfSize(15));
  tipsLabel_->setNumberOfLines(0);
  addSubview(tipsLabel_);
}

void HXTipsGuideView::showInView(const std::shared_ptr<UIView>& view, const std::vector<CGRect>& maskRects,
                                 const std::vector<std::string>& tips) {
  parentView_ = view;
  rectsArr_ = maskRects;
  tipsArr_ = tips;
  // index_ is not set back here, so one overlay serves one series of steps.
  count_ = int64_t(std::min(maskRects.size(), tips.size()));
  // Runs without steps too: 0 is not below 0, so it goes to dismiss() and the completion still
  // comes after the fade. Otherwise it lays out the first step before show() adds the overlay.
  next();
  if (count_ > 0) show();
}

void HXTipsGuideView::showInView(const std::shared_ptr<UIView>& view,
                                 const std::vector<std::shared_ptr<UIView>>& maskViews,
                                 const std::vector<std::string>& tips) {
  std::vector<CGRect> rects;
  for (const auto& v : maskViews)
    if (v) rects.push_back(HXTipsGuideMaskRectOfView(*v));
  showInView(view, rects, tips);
}

void HXTipsGuideView::show() {
  auto parent = parentView_.lock();
  if (!parent) return;
  // Transparent before it is added, so the fade starts from nothing.
  setAlpha(0);
  parent->addSubview(selfAs<HXTipsGuideView>());
  UIView::animateWithDuration(kFade, [weak = weakAs<HXTipsGuideView>()] {
    if (auto self = weak.lock()) self->setAlpha(1);
  });
}

void HXTipsGuideView::next() {
  auto self = selfAs<HXTipsGuideView>();  // the handlers may let the overlay go
  if (index_ < count_) {
    tipsStr_ = tipsArr_[size_t(index_)];
    maskRect_ = rectsArr_[size_t(index_)];
    setNeedsLayout();
    // Lays out now instead of later, so that the handler below already finds this step's frames.
    layoutIfNeeded();
    if (didShowTips_) didShowTips_(index_);
  } else {
    dismiss();
  }
  // Raised after the handler, which therefore gets 0 for the first step, while index() reads 1
  // once next() has returned.
  ++index_;
}

void HXTipsGuideView::dismiss() {
  // The fade holds the overlay weakly; the end handler holds it strongly, so it lives until it is
  // detached and the completion has run.
  std::weak_ptr<HXTipsGuideView> weak = selfAs<HXTipsGuideView>();
  UIView::animateWithDuration(
      kFade,
      [weak] {
        if (auto self = weak.lock()) self->setAlpha(0);
      },
      [keep = selfAs<HXTipsGuideView>()](bool) {
        keep->removeFromSuperview();
        keep->didShowTips_ = nullptr;
        // Moved out and cleared before the call, so further taps during the fade cannot run it
        // twice, and a completion set from inside it is not wiped.
        auto completion = std::move(keep->completion_);
        keep->completion_ = nullptr;
        if (completion) completion();
      });
}

void HXTipsGuideView::touchesEnded(const UITouchList& touches) {
  next();
  UIView::touchesEnded(touches);
}

void HXTipsGuideView::layoutSubviews() {
  if (auto parent = parentView_.lock()) setFrame(parent->bounds());
  const double W = bounds().size.width, H = bounds().size.height;
  const CGRect m = maskRect_;
  btnMaskView_->setFrame(m);
  // The four panels meet without overlapping, since overlapping translucent black would look
  // darker. For a 300 by 400 overlay and the area {20, 30, 60, 40} they are {0, 0, 300, 30}, {0,
  // 70, 300, 330}, {0, 30, 20, 40} and {80, 30, 220, 40}.
  topMaskView_->setFrame(CGRectMake(0, 0, W, CGRectGetMinY(m)));
  bottomMaskView_->setFrame(CGRectMake(0, CGRectGetMaxY(m), W, H - CGRectGetMaxY(m)));
  leftMaskView_->setFrame(CGRectMake(0, CGRectGetMinY(m), CGRectGetMinX(m), m.size.height));
  rightMaskView_->setFrame(CGRectMake(CGRectGetMaxX(m), CGRectGetMinY(m), W - CGRectGetMaxX(m), m.size.height));

  // The label is sized to fit within the wider of the area and three quarters of the
  // overlay; its frame is set once, since every change of it lays the overlay out again.
  const double width = std::max(m.size.width, 0.75 * W);
  // Set before sizeThatFits below, which measures this text.
  tipsLabel_->setText(tipsStr_);

  const CGPoint c = CGPointMake(W / 2, H / 2), mid = CGPointMake(CGRectGetMidX(m), CGRectGetMidY(m));
  const CGSize arrow = arrowView_->frame().size;
  const CGSize label = tipsLabel_->sizeThatFits(CGSizeMake(width, 20));
  // Puts the arrow 8 points above or below the area, with its left or right side at the area's
  // centre, and the label 10 points beyond it. The label goes to the arrow's outer side but is
  // pushed back to stay 6 points from the overlay's edge.
  auto place = [&](const char* name, bool arrowLeftAtMid, bool below) {
    if (arrowName_ != name) arrowView_->setImage(HX_tipGuideViewBundleImageNamed(name));
    arrowName_ = name;
    const double ax = arrowLeftAtMid ? mid.x : mid.x - arrow.width;
    const double ay = below ? CGRectGetMaxY(m) + 8 : CGRectGetMinY(m) - 8 - arrow.height;
    arrowView_->setFrame(CGRectMake(ax, ay, arrow.width, arrow.height));
    const double lx = arrowLeftAtMid ? std::min(ax + arrow.width + 6, W - label.width - 6)
                                     : std::max(ax - 6 - label.width, 6.0);
    const double ly = below ? ay + arrow.height + 10 : ay - 10 - label.height;
    tipsLabel_->setFrame(CGRectMake(lx, ly, label.width, label.height));
  };
  // Each case that holds applies in turn, so on a tie the later one wins.
  if (c.x >= mid.x && c.y >= mid.y) place("left_top", true, true);
  // An area centred at (150, 50) in a 300 by 400 overlay meets the first two cases and ends with
  // "right_top"; one centred at (150, 200) meets all four and ends with "right_down".
  if (c.x <= mid.x && c.y >= mid.y) place("right_top", false, true);
  if (c.x >= mid.x && c.y <= mid.y) place("left_down", true, false);
  if (c.x <= mid.x && c.y <= mid.y) place("right_down", false, false);
}
