/*
 * Builds a notice bar, lays it out against the screen and runs its entry, stay and exit.
 * showWithDuration drives it all: it clears older bars, makes the label and icon, borrows the
 * status-bar style, joins the key window and starts two chained animations. Layout sets only
 * bounds and centre while the animations change only the transform, so the two do not disturb each
 * other. However a bar leaves its superview, willMoveToSuperview gives the borrowed style back,
 * which is why the style must be saved before the bar is added.
 */
#include "editor/photo/controller/HXEasyNoticeBar.h"

#include "platform/foundation/NSBundle.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
// The bar reaches this far past the screen's left, right and top edges, so the entry's
// spring never uncovers an edge.
constexpr double kOverhang = 50;
// A damping below 1 makes the entry swing past its resting place before it settles.
constexpr double kEntryDuration = 0.65, kEntryDamping = 0.58, kExitDuration = 0.25;
constexpr double kDefaultDuration = 2;
}  // namespace

std::shared_ptr<HXEasyNoticeBar> HXEasyNoticeBar::initWithFrame(const CGRect& frame) {
  auto bar = std::make_shared<HXEasyNoticeBar>(frame);
  bar->customInit();
  return bar;
}

// The record is shared, not copied, and is read when the bar is shown and at each layout. Null is
// allowed: every reader falls back to the defaults.
std::shared_ptr<HXEasyNoticeBar> HXEasyNoticeBar::initWithConfig(std::shared_ptr<const HXEasyNoticeBarConfig> config) {
  auto bar = init();
  bar->config_ = std::move(config);
  return bar;
}

void HXEasyNoticeBar::customInit() {
  setBackgroundColor(UIColor::whiteColor());
  layer()->setShadowOffset(CGSizeMake(0, 0.5));
  layer()->setShadowColor(UIColor::lightGrayColor());
  layer()->setShadowRadius(5);
  layer()->setShadowOpacity(0.44);
}

// Nothing here keeps the bar after the call; the key window's subview list is its owner. Without a
// key window it is destroyed at once.
void HXEasyNoticeBar::showAnimationWithConfig(std::shared_ptr<const HXEasyNoticeBarConfig> config) {
  initWithConfig(std::move(config))->showWithDuration(kDefaultDuration);
}

// Bars vanish without their exit slide, and each one restores its saved style on the way out.
void HXEasyNoticeBar::hideAll() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return;
  const auto subviews = window->subviews();  // removal changes the list
  for (const auto& view : subviews)
    if (auto bar = std::dynamic_pointer_cast<HXEasyNoticeBar>(view)) bar->removeFromSuperview();
}

std::shared_ptr<NSBundle> HXEasyNoticeBar::hx_noticeBarBundle() {
  // The lookup runs once and its result is kept, a failed one included. After a failure each call
  // asks for the code's own bundle instead.
  static const std::shared_ptr<NSBundle> found = [] {
    auto code = NSBundle::bundleForClass("HXEasyNoticeBar");
    auto path = code ? code->pathForResource("VNMediaEditingController", "bundle") : std::nullopt;
    return path ? NSBundle::bundleWithPath(*path) : nullptr;
  }();
  return found ? found : NSBundle::bundleForClass("HXEasyNoticeBar");
}

std::shared_ptr<UIImage> HXEasyNoticeBar::hx_noticeBarImageNamed(const std::string& name) {
  auto bundle = hx_noticeBarBundle();
  auto path = bundle ? bundle->pathForResource(name, "") : std::nullopt;
  return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

// The position in the array is the type's value, so the order must match the constants in the
// configuration header. The type is unsigned, so one upper bound is enough: 3 gives the error
// icon, 7 gives null.
std::shared_ptr<UIImage> HXEasyNoticeBar::iconForType(uint64_t type) {
  static const char* const kIcons[] = {"info@2x.png", "success@2x.png", "warning@2x.png", "error@2x.png"};
  return type < std::size(kIcons) ? hx_noticeBarImageNamed(kIcons[type]) : nullptr;
}

void HXEasyNoticeBar::configureSubviews() {
  const HXEasyNoticeBarConfig shown = config_ ? *config_ : HXEasyNoticeBarConfig{};
  auto label = std::make_shared<UILabel>();
  label->setText(shown.title.value_or(""));
  label->setTextColor(shown.textColor);
  label->setFont(UIFont::systemFontOfSize(18));
  label->setNumberOfLines(3);
  label->setTextAlignment(NSTextAlignmentLeft);
  addSubview(label);
  // The field is weak and the superview owns the label, so the label must be added before the
  // local pointer ends. The icon follows the same rule.
  titleLabel_ = label;

  auto icon = std::make_shared<UIImageView>();
  icon->setImage(iconForType(shown.type));
  icon->setContentMode(UIViewContentMode::ScaleAspectFit);
  addSubview(icon);
  imageView_ = icon;
  // The bar is not in a window yet, so this pass counts a top inset of 0; showWithDuration lays
  // out again once it is.
  updateLayoutSubviews();
}

void HXEasyNoticeBar::layoutSubviews() {
  UIView::layoutSubviews();
  updateLayoutSubviews();
}

// On a 390 by 844 screen with a top inset of 47 and margin 20, the bar is 44 high below the inset.
// The icon sits at (20 + 10 + 50, 7 + 47 + 50) = (80, 104) and the label starts at 80 + 30 + 10 =
// 120. The whole bar is 490 by 141 with its centre at (195, 20.5), so its top left corner is at
// (-50, -50) and its lower edge at 91 = 47 + 44. Before the subviews exist only the bar itself is
// sized.
void HXEasyNoticeBar::updateLayoutSubviews() {
  const CGSize screen = UIScreen::mainScreen().bounds().size;
  const double barHeight = screen.width < screen.height ? 44 : 34;
  // The window's top inset: the bar's own would count the overhang (and, while it moves,
  // its translation) a second time.
  auto window = this->window();
  const double top = window ? window->windowSafeAreaInsets().top : 0;
  const double margin = config_ ? config_->margin : HXEasyNoticeBarConfig{}.margin;

  const CGRect iconFrame = CGRectMake(margin + 10 + kOverhang, (barHeight - 30) / 2 + top + kOverhang, 30, 30);
  if (auto icon = imageView()) icon->setFrame(iconFrame);
  const double labelX = CGRectGetMaxX(iconFrame) + 10;
  if (auto label = titleLabel())
    label->setFrame(CGRectMake(labelX, top + kOverhang, screen.width + 2 * kOverhang - labelX - 10, barHeight));
  // Bounds and centre, not the frame, so a layout during the slide keeps its place.
  const CGSize size = CGSizeMake(screen.width + 2 * kOverhang, barHeight + top + kOverhang);
  setBounds(CGRect{bounds().origin, size});
  setCenter(CGPointMake(-kOverhang + size.width / 2, -kOverhang + size.height / 2));
}

void HXEasyNoticeBar::willMoveToSuperview(UIView* newSuperview) {
  UIView::willMoveToSuperview(newSuperview);
  // At this point superview() is still the old parent, so the test picks out a real removal and
  // passes over a move to another parent.
  if (!newSuperview && superview()) UIApplication::sharedApplication()->setStatusBarStyle(currentStatusBarStyle_);
}

void HXEasyNoticeBar::showWithDuration(double duration) {
  auto app = UIApplication::sharedApplication();
  auto window = app->keyWindow();
  if (!window) return;
  // Older bars go first so that the style saved below is the application's own. With style 3 and a
  // first notice of style 1, the removal brings back 3 and the new bar saves 3, not 1.
  hideAll();
  configureSubviews();
  currentStatusBarStyle_ = app->statusBarStyle();
  app->setStatusBarStyle(config_ ? config_->statusBarStyle : 0);
  window->addSubview(selfAs<UIView>());
  updateLayoutSubviews();  // now with the window's inset
  // Uses the height from the layout just above, inset included, so the bar starts wholly off the
  // screen.
  setTransform(CGAffineTransformMakeTranslation(0, -bounds().size.height));

  std::weak_ptr<HXEasyNoticeBar> weak = weakAs<HXEasyNoticeBar>();
  UIView::animateWithDuration(
      kEntryDuration, 0, kEntryDamping, 0, 0,
      [weak] {
        if (auto self = weak.lock()) self->setTransform(CGAffineTransformIdentity);
      },
      [weak, duration](bool finished) {
        auto self = weak.lock();
        if (!self) return;
        // An interrupted entry never reaches the exit animation, so the bar is removed here and
        // the style returns with it.
        if (!finished) {
          self->removeFromSuperview();
          return;
        }
        // The stay is the delay of the exit animation and counts from the end of the entry. The
        // default of 2 seconds makes 0.65 + 2 + 0.25 = 2.9 seconds in all.
        UIView::animateWithDuration(
            kExitDuration, duration, UIViewAnimationOptionCurveEaseOut,
            [weak] {
              if (auto bar = weak.lock()) bar->setTransform(CGAffineTransformMakeTranslation(0, -bar->bounds().size.height));
            },
            [weak](bool done) {
              if (auto bar = weak.lock(); bar && done) bar->removeFromSuperview();
            });
      });
}
