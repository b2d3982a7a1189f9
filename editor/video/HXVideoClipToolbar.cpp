/*
 * Builds the trim bar's two buttons and passes their taps to the delegate as cancel or finish.
 */
#include "editor/video/HXVideoClipToolbar.h"

#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/video/HXVideoClipToolbarDelegate.h"
#include "platform/ui/UIButton.h"

std::shared_ptr<HXVideoClipToolbar> HXVideoClipToolbar::initWithFrame(const CGRect& frame) {
  auto bar = std::make_shared<HXVideoClipToolbar>(frame);
  // Set up after construction because it calls selfAs; inside the constructor no shared pointer
  // owns the bar yet.
  bar->setUp();
  return bar;
}

void HXVideoClipToolbar::setUp() {
  setBackgroundColor(UIColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7});
  // The bar holds its buttons and they hold this action, so a strong pointer here would keep the
  // bar alive for good. The delegate is looked up at tap time and may be set later.
  std::weak_ptr<HXVideoClipToolbar> weak = selfAs<HXVideoClipToolbar>();
  auto button = [&](const char* image, const char* highlighted, CGRect frame, bool finish) {
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    b->setFrame(frame);
    b->setImage(HXME_imageNamed(image), UIControlStateNormal);
    b->setImage(HXME_imageNamed(highlighted), UIControlStateHighlighted);
    b->setImage(HXME_imageNamed(highlighted), UIControlStateSelected);
    b->addTarget(selfAs<HXVideoClipToolbar>(), [weak, finish](UIControl&) {
      auto self = weak.lock();
      auto d = self ? self->delegate() : nullptr;
      if (!d) return;
      if (finish) d->hx_videoClipToolbarDidFinish(*self);
      else d->hx_videoClipToolbarDidCancel(*self);
    }, UIControlEventTouchUpInside);
    addSubview(b);
    return b;
  };
  cancelButton_ = button("EditImageCancelBtn.png", "EditImageCancelBtn_HL.png", CGRectMake(10, 0, 44, 44), false);
  okButton_ = button("EditImageConfirmBtn.png", "EditImageConfirmBtn_HL.png",
                     CGRectMake(bounds().size.width - 54, 0, 44, 44), true);
}

void HXVideoClipToolbar::layoutSubviews() {
  UIView::layoutSubviews();
  // 54 is the button's 44 points plus a 10 point margin, the same as on the left.
  if (auto ok = okButton()) ok->setFrame(CGRectMake(bounds().size.width - 54, 0, 44, 44));
}
