/*
 * Runs one text-editing session over an editor's view and writes the result to the editing
 * surface. show builds the bar below the view and slides it up; finish applies the text as a
 * sticker change and then goes through cancel, which closes the bar. No state is kept here: the
 * open bar is found by its tag, and the text it was opened with decides between a new sticker and
 * an edit. The editor's controller must be set for show and cancel, which read its view unchecked.
 */
#include "editor/photo/controller/HXTextBarPresenter.h"

#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/controller/HXBaseEditingController.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/stickers/HXTextBar.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/ui/UIViewAnimation.h"

namespace {
constexpr double kTextBarSlide = 0.25;
}  // namespace

// Looks at direct subviews and stops at the first one with the tag; if that view is not an
// HXTextBar the cast makes the answer null.
std::shared_ptr<HXTextBar> HXTextBarPresenter::textBar(UIView& view) {
  for (const auto& sub : view.subviews())
    if (sub->tag() == kTextBarTag) return std::dynamic_pointer_cast<HXTextBar>(sub);
  return nullptr;
}

void HXTextBarPresenter::show(const Editor& editor, const std::shared_ptr<HXText>& text, int64_t colourIndex) {
  auto host = editor.controller->view();
  if (host->viewWithTag(kTextBarTag)) return;
  const CGRect bounds = host->bounds();
  std::weak_ptr<HXBaseEditingController> weak = editor.controller;
  const double topBarHeight = editor.topBarHeight, naviHeight = editor.naviHeight;
  // The bar is as large as the host and starts one full height down, so setting y to 0 at the end
  // of the slide covers the host exactly.
  auto bar = HXTextBar::initWithFrame(CGRectMake(0, bounds.size.height, bounds.size.width, bounds.size.height),
                                      [weak, topBarHeight, naviHeight](HXTextBar& textBar) {
    auto controller = weak.lock();
    if (!controller) return;
    textBar.setOKButtonTitleColorNormal(controller->oKButtonTitleColorNormal());
    textBar.setCancelButtonTitleColorNormal(controller->cancelButtonTitleColorNormal());
    textBar.setOKButtonTitle(HXME_localizedStringForKey("_HXME_oKButtonTitle"));
    textBar.setCancelButtonTitle(HXME_localizedStringForKey("_HXME_cancelButtonTitle"));
    textBar.setCustomTopbarHeight(topBarHeight);
    textBar.setNaviHeight(naviHeight);
  });
  bar->setShowText(text);
  bar->setDelegate(editor.delegate);
  bar->setTag(kTextBarTag);
  // The index applies to new text alone. The cast to unsigned would turn -1 into 2^64 - 1, so a
  // valid index is zero or more.
  if (!text) bar->setTextSliderColorAtIndex(uint64_t(colourIndex));
  host->addSubview(bar);
  bar->becomeFirstResponder();
  std::weak_ptr<HXTextBar> weakBar = bar;
  UIView::animateWithDuration(kTextBarSlide, [weakBar] {
    if (auto b = weakBar.lock()) {
      auto frame = b->frame();
      frame.origin.y = 0;
      b->setFrame(frame);
    }
  }, [weak, hide = editor.setBarsHidden](bool) {
    // The callback is a copy, so the Editor passed in need not outlive the slide; it is skipped
    // once the controller is gone, as it may act on it.
    if (weak.lock() && hide) hide(true);
  });
}

void HXTextBarPresenter::finish(const Editor& editor, HXTextBar& bar, const std::shared_ptr<HXText>& text) {
  auto keep = bar.selfAs<HXTextBar>();
  if (auto& surface = editor.surface) {
    // The text the bar was opened with, not the text it returns, tells an edit from a new sticker.
    // New text left empty therefore changes nothing on the surface.
    const bool editsExisting = bar.showText() != nullptr;
    if (text) {
      auto item = std::make_shared<HXStickerItem>();
      item->setText(text);
      if (editsExisting) changeSelectSticker(*surface, item);
      else createSticker(*surface, item);
    } else if (editsExisting) {
      removeSelectStickerView(*surface);
    }
  }
  cancel(editor, bar);
}

void HXTextBarPresenter::cancel(const Editor& editor, HXTextBar& bar) {
  // Holds the bar for the rest of this call, even if a callback or the loss of focus releases it
  // elsewhere.
  auto keep = bar.selfAs<HXTextBar>();
  if (editor.setBarsHidden) editor.setBarsHidden(false);
  if (editor.surface && bar.showText()) activeSelectStickerView(*editor.surface);
  bar.resignFirstResponder();
  std::weak_ptr<HXTextBar> weakBar = keep;
  const double height = editor.controller->view()->bounds().size.height;
  UIView::animateWithDuration(kTextBarSlide, 0, UIViewAnimationOptionCurveLinear, [weakBar, height] {
    if (auto b = weakBar.lock()) {
      auto frame = b->frame();
      frame.origin.y = height;
      b->setFrame(frame);
    }
  }, [weakBar](bool) {
    // The bar leaves its view after the slide, since removing it earlier would cut the movement
    // short.
    if (auto b = weakBar.lock()) b->removeFromSuperview();
  });
}
