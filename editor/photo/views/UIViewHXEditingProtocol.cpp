/*
 * Routes editing calls along a chain of views to the last one and carries them out there on its
 * attached layers. A side table holds one record per view with weak links to the executor, layers
 * and delegate, plus the stored line settings. Getters read a copy of the record and create
 * nothing; setters create it on first use. Since operations forward before they touch the record,
 * the settings they store live with the last view of the chain. Layers must be attached before a
 * delegate is set, because its handlers go only to the layers present at that moment.
 */
#include "editor/photo/views/UIViewHXEditingProtocol.h"

#include "editor/photo/brushes/HXBlurryBrush.h"
#include "editor/photo/brushes/HXChalkBrush.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXFluorescentBrush.h"
#include "editor/photo/brushes/HXHighlightBrush.h"
#include "editor/photo/brushes/HXMosaicBrush.h"
#include "editor/photo/brushes/HXSmearBrush.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/filters/HXContextImageView.h"
#include "editor/photo/filters/HXFilterDataProtocol.h"
#include "editor/photo/filters/HXFilterGifView.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/views/HXPhotoEditDelegate.h"
#include "platform/foundation/NSMapTable.h"
#include "platform/ui/UIView.h"

namespace {
// What the category keeps for one view. Attached views and the delegate are weak: they
// belong to others and read as absent once gone.
struct Attached {
  std::weak_ptr<UIView> executor;
  std::weak_ptr<HXDrawView> drawView, splashView;
  std::weak_ptr<HXStickerView> stickerView;
  std::weak_ptr<HXFilterDataProtocol> displayView;
  std::weak_ptr<HXPhotoEditDelegate> editDelegate;
  // Starts as true, so switching editing on before it was ever off changes nothing.
  bool editEnable = true;
  // Each layer's touch setting as it was when editing was switched off; read only when editing is
  // switched on again.
  bool drawViewEnable = false, splashViewEnable = false, stickerViewEnable = false;
  // Unscaled widths as the caller gave them. They are 0 until a setter has run, and a brush change
  // re-applies whatever stands here.
  double drawLineWidth = 0, splashLineWidth = 0;  // read back at single precision
  std::optional<UIColor> drawLineColor;
};

NSMapTable<UIView, Attached>& table() {
  // Never destroyed: an editing view still on screen when the process ends is destroyed
  // after the statics and clears its entry here.
  static auto* t = new NSMapTable<UIView, Attached>();
  return *t;
}

// Null while the view is being made or going away; its record (if any) is dropped by the
// table then.
std::shared_ptr<UIView> owned(const UIView& view) {
  // The const_cast lets callers pass const views while the table is keyed by a pointer to a
  // mutable one; the view itself isn't changed here.
  return std::static_pointer_cast<UIView>(const_cast<UIView&>(view).weak_from_this().lock());
}

// The view's record, made on first write.
Attached& attached(const UIView& view) {
  auto key = owned(view);
  if (!key) {  // a view not owned keeps nothing
    static Attached scratch;
    // Wiped on every call, so values written for one unowned view are never seen by another.
    scratch = Attached{};
    return scratch;
  }
  auto record = table().objectForKey(key);
  if (!record) {
    record = std::make_shared<Attached>();
    table().setObject(record, key);
  }
  // The table keeps the record alive after the local pointer goes, so the reference holds until
  // the entry is removed. Don't keep it across clearProtocolxecutor.
  return *record;
}

// A read that makes nothing.
Attached peek(const UIView& view) {
  // Returns a copy: writing to it changes nothing in the table, and the weak links in it keep no
  // view alive. A view without a record reads as the defaults.
  auto record = table().objectForKey(owned(view));
  return record ? *record : Attached{};
}

// A null brush is of no kind. The cast also accepts derived classes, so where one brush kind
// derives from another, the order of the tests in a chain decides which branch wins.
template <class T>
bool is(const std::shared_ptr<HXBrush>& brush) {
  return dynamic_cast<T*>(brush.get()) != nullptr;
}
}  // namespace

std::shared_ptr<UIView> hx_protocolxecutor(const UIView& view) { return peek(view).executor.lock(); }
// From here on the view's operations go to the executor; null makes the view act for itself again.
// The links must not form a loop, nor may a view be its own executor, or forwarding would never
// end.
void setHx_protocolxecutor(const UIView& view, const std::shared_ptr<UIView>& executor) {
  attached(view).executor = executor;
}
std::shared_ptr<HXDrawView> hx_drawView(const UIView& view) { return peek(view).drawView.lock(); }
void setHx_drawView(const UIView& view, const std::shared_ptr<HXDrawView>& drawView) { attached(view).drawView = drawView; }
std::shared_ptr<HXDrawView> hx_splashView(const UIView& view) { return peek(view).splashView.lock(); }
void setHx_splashView(const UIView& view, const std::shared_ptr<HXDrawView>& splashView) {
  attached(view).splashView = splashView;
}
std::shared_ptr<HXStickerView> hx_stickerView(const UIView& view) { return peek(view).stickerView.lock(); }
void setHx_stickerView(const UIView& view, const std::shared_ptr<HXStickerView>& stickerView) {
  attached(view).stickerView = stickerView;
}
std::shared_ptr<HXFilterDataProtocol> hx_displayView(const UIView& view) { return peek(view).displayView.lock(); }
void setHx_displayView(const UIView& view, const std::shared_ptr<HXFilterDataProtocol>& displayView) {
  attached(view).displayView = displayView;
}
// Drops the whole record: links, delegate, stored colour and widths, and the saved touch settings.
void clearProtocolxecutor(const UIView& view) { table().removeObjectForKey(owned(view)); }
// These three read the view's own record without forwarding. After setDrawLineWidth on an outer
// view with an executor, the width is found on the last view, and the outer one still reads 0.
std::optional<UIColor> hx_drawLineColor(const UIView& view) { return peek(view).drawLineColor; }
double hx_drawLineWidth(const UIView& view) { return float(peek(view).drawLineWidth); }
double hx_splashLineWidth(const UIView& view) { return float(peek(view).splashLineWidth); }

// Every operation goes to the executor when the view has one; only a view without acts.
#define HX_FORWARD(operation, ...) \
  if (auto executor = hx_protocolxecutor(view)) return operation(*executor __VA_OPT__(, ) __VA_ARGS__)

// The macro forwards through the name view, so each operation must call its first parameter that.
// The comma before the arguments appears only when there are some.
void photoEditEnable(UIView& view, bool enable) {
  HX_FORWARD(photoEditEnable, enable);
  auto& a = attached(view);
  // A second switch-off must not get through: it would save the layers' already disabled state
  // over the real one. With draw on and splash off, the first call saves true and false; a repeat
  // would save false for both, and switching on would bring nothing back.
  if (a.editEnable == enable) return;
  a.editEnable = enable;
  // The two arrays run in parallel, so entry i of each must mean the same layer.
  const std::shared_ptr<UIView> layers[] = {a.drawView.lock(), a.splashView.lock(), a.stickerView.lock()};
  bool* saved[] = {&a.drawViewEnable, &a.splashViewEnable, &a.stickerViewEnable};
  for (size_t i = 0; i < 3; ++i) {
    // A missing layer is saved as off, so one attached while editing is off comes back without
    // touches.
    if (!enable) *saved[i] = layers[i] && layers[i]->isUserInteractionEnabled();
    // Switching on restores the saved value and overrides what setDrawEnable or setSplashEnable
    // set in the meantime.
    if (layers[i]) layers[i]->setUserInteractionEnabled(enable && *saved[i]);
  }
}

void changeFilterType(UIView& view, int64_t type) {
  HX_FORWARD(changeFilterType, type);
  if (auto display = hx_displayView(view)) display->setType(uint64_t(type));
}

// 0 is also the answer when no display view is attached, so it can't be told from a filter of type
// 0.
int64_t getFilterType(UIView& view) {
  HX_FORWARD(getFilterType);
  auto display = hx_displayView(view);
  return display ? int64_t(display->type()) : 0;
}

std::shared_ptr<UIImage> getFilterImage(UIView& view) {
  HX_FORWARD(getFilterImage);
  auto display = hx_displayView(view);
  // The display view is known only by its data protocol, so the casts find out which kind it is. A
  // missing display view fails both and ends in null.
  if (auto gif = std::dynamic_pointer_cast<HXFilterGifView>(display)) return gif->renderedAnimatedUIImage();
  if (auto still = std::dynamic_pointer_cast<HXContextImageView>(display)) return still->renderedUIImage();
  return nullptr;
}

void setDrawEnable(UIView& view, bool enable) {
  HX_FORWARD(setDrawEnable, enable);
  if (auto draw = hx_drawView(view)) draw->setUserInteractionEnabled(enable);
}
// Reads the layer's live touch flag, so it is false while photoEditEnable holds the layer off,
// even if drawing was on before.
bool drawEnable(UIView& view) {
  HX_FORWARD(drawEnable);
  auto draw = hx_drawView(view);
  return draw && draw->isUserInteractionEnabled();
}
bool isDrawing(UIView& view) {
  HX_FORWARD(isDrawing);
  auto draw = hx_drawView(view);
  return draw && draw->isDrawing();
}
bool drawCanUndo(UIView& view) {
  HX_FORWARD(drawCanUndo);
  auto draw = hx_drawView(view);
  return draw && draw->canUndo();
}
void drawUndo(UIView& view) {
  HX_FORWARD(drawUndo);
  if (auto draw = hx_drawView(view)) draw->undo();
}

void setDrawBrush(UIView& view, const std::shared_ptr<HXBrush>& brush) {
  HX_FORWARD(setDrawBrush, brush);
  if (!brush) return;
  // The brush goes in first, because the two setters below work on the canvas's current brush.
  // They replace any width the brush came with, and the colour where its kind takes one.
  if (auto draw = hx_drawView(view)) draw->setBrush(brush);
  setDrawLineWidth(view, hx_drawLineWidth(view));
  setDrawColor(view, hx_drawLineColor(view));
}

void setDrawColor(UIView& view, const std::optional<UIColor>& color) {
  HX_FORWARD(setDrawColor, color);
  // Stored before the brush is looked at, so a colour chosen while the eraser, blur or mosaic
  // brush is active is kept and reaches the next brush that uses one.
  attached(view).drawLineColor = color;
  auto draw = hx_drawView(view);
  auto brush = draw ? draw->brush() : nullptr;
  if (!brush || is<HXBlurryBrush>(brush) || is<HXMosaicBrush>(brush) || is<HXEraserBrush>(brush)) return;
  // The chosen colour goes to the outer line and the inner line is white, or black when the outer
  // one is white, so the two stay distinct. No colour counts as not white. This test precedes the
  // paint one, so a brush that is both takes this branch.
  if (auto highlight = std::dynamic_pointer_cast<HXHighlightBrush>(brush)) {
    highlight->setOuterLineColor(color);
    highlight->setLineColor(color == UIColor::whiteColor() ? UIColor::blackColor() : UIColor::whiteColor());
  } else if (auto paint = std::dynamic_pointer_cast<HXPaintBrush>(brush)) {
    paint->setLineColor(color);  // the marker stores it at half opacity itself
  }
}

void setDrawLineWidth(UIView& view, double width) {
  HX_FORWARD(setDrawLineWidth, width);
  // The unscaled width is stored, so changing brushes scales from the same base and factors never
  // pile up. A width of 6 gives smear 120, chalk 15, fluorescent 27, blur and mosaic 30, eraser
  // 10, and 6 for the rest, with 3.75 for a highlight's outer line.
  attached(view).drawLineWidth = width;
  auto draw = hx_drawView(view);
  auto brush = draw ? draw->brush() : nullptr;
  if (!brush) return;
  if (is<HXSmearBrush>(brush))
    brush->setLineWidth(width * 20);
  else if (is<HXChalkBrush>(brush))
    brush->setLineWidth(width * 2.5);
  else if (is<HXFluorescentBrush>(brush))
    brush->setLineWidth(width * 4.5);
  else if (is<HXBlurryBrush>(brush) || is<HXMosaicBrush>(brush))
    brush->setLineWidth(width * 5);
  else if (is<HXEraserBrush>(brush))
    brush->setLineWidth(width + 4);
  else {
    brush->setLineWidth(width);
    if (auto highlight = std::dynamic_pointer_cast<HXHighlightBrush>(brush)) highlight->setOuterLineWidth(width / 1.6);
  }
}

// The sticker operations below share one pattern: without an attached layer the setters do nothing
// and the getters answer false, 0 or null. A scale of 0 can therefore mean that there is no
// sticker layer.
bool stickerEnable(UIView& view) {
  HX_FORWARD(stickerEnable);
  auto sticker = hx_stickerView(view);
  return sticker && sticker->isEnable();
}
void stickerDeactivated(UIView& view) {
  HX_FORWARD(stickerDeactivated);
  // A call on the class, not on a layer, so it works even when the last view has no sticker layer.
  HXStickerView::HXStickerViewDeactivated();
}
void activeSelectStickerView(UIView& view) {
  HX_FORWARD(activeSelectStickerView);
  if (auto sticker = hx_stickerView(view)) sticker->activeSelectStickerView();
}
void removeSelectStickerView(UIView& view) {
  HX_FORWARD(removeSelectStickerView);
  if (auto sticker = hx_stickerView(view)) sticker->removeSelectStickerView();
}
void setScreenScale(UIView& view, double scale) {
  HX_FORWARD(setScreenScale, scale);
  if (auto sticker = hx_stickerView(view)) sticker->setScreenScale(scale);
}
double screenScale(UIView& view) {
  HX_FORWARD(screenScale);
  auto sticker = hx_stickerView(view);
  return sticker ? sticker->screenScale() : 0;
}
void setStickerMinScale(UIView& view, double scale) {
  HX_FORWARD(setStickerMinScale, scale);
  if (auto sticker = hx_stickerView(view)) sticker->setMinScale(scale);
}
double stickerMinScale(UIView& view) {
  HX_FORWARD(stickerMinScale);
  auto sticker = hx_stickerView(view);
  return sticker ? sticker->minScale() : 0;
}
void setStickerMaxScale(UIView& view, double scale) {
  HX_FORWARD(setStickerMaxScale, scale);
  if (auto sticker = hx_stickerView(view)) sticker->setMaxScale(scale);
}
double stickerMaxScale(UIView& view) {
  HX_FORWARD(stickerMaxScale);
  auto sticker = hx_stickerView(view);
  return sticker ? sticker->maxScale() : 0;
}
void createSticker(UIView& view, const std::shared_ptr<HXStickerItem>& item) {
  HX_FORWARD(createSticker, item);
  if (auto sticker = hx_stickerView(view)) sticker->createStickerItem(item);
}
std::shared_ptr<HXStickerItem> getSelectSticker(UIView& view) {
  HX_FORWARD(getSelectSticker);
  auto sticker = hx_stickerView(view);
  return sticker ? sticker->getSelectStickerItem() : nullptr;
}
void changeSelectSticker(UIView& view, const std::shared_ptr<HXStickerItem>& item) {
  HX_FORWARD(changeSelectSticker, item);
  if (auto sticker = hx_stickerView(view)) sticker->changeSelectStickerItem(item);
}

// The splash operations mirror the draw ones but act on their own canvas, so both canvases can
// accept touches at once; nothing here switches the other off.
void setSplashEnable(UIView& view, bool enable) {
  HX_FORWARD(setSplashEnable, enable);
  if (auto splash = hx_splashView(view)) splash->setUserInteractionEnabled(enable);
}
bool splashEnable(UIView& view) {
  HX_FORWARD(splashEnable);
  auto splash = hx_splashView(view);
  return splash && splash->isUserInteractionEnabled();
}
bool isSplashing(UIView& view) {
  HX_FORWARD(isSplashing);
  auto splash = hx_splashView(view);
  return splash && splash->isDrawing();
}
bool splashCanUndo(UIView& view) {
  HX_FORWARD(splashCanUndo);
  auto splash = hx_splashView(view);
  return splash && splash->canUndo();
}
void splashUndo(UIView& view) {
  HX_FORWARD(splashUndo);
  if (auto splash = hx_splashView(view)) splash->undo();
}

uint64_t splashStateType(UIView& view) {
  HX_FORWARD(splashStateType);
  auto splash = hx_splashView(view);
  // With no canvas the brush is null, every test fails and the answer is 0, the same as for
  // mosaic.
  auto brush = splash ? splash->brush() : nullptr;
  if (is<HXMosaicBrush>(brush)) return 0;
  if (is<HXBlurryBrush>(brush)) return 1;
  if (is<HXSmearBrush>(brush)) return 2;
  return 0;
}

void setSplashStateType(UIView& view, uint64_t type) {
  HX_FORWARD(setSplashStateType, type);
  std::shared_ptr<HXBrush> brush;
  switch (type) {
    case 0: brush = std::make_shared<HXMosaicBrush>(); break;
    case 1: brush = std::make_shared<HXBlurryBrush>(); break;
    case 2: brush = HXSmearBrush::initWithImageName("brush/EditImageSmearBrush@2x.png"); break;
    // Leaves before anything is touched, so an unknown type keeps the present brush and width.
    default: return;
  }
  // Set before the canvas receives the brush, so the canvas never holds one without its bundle.
  brush->setBundle(HX_mediaEditingBundle());
  if (auto splash = hx_splashView(view)) splash->setBrush(brush);
  // Has to follow setBrush, since the width is scaled for the brush the canvas holds at that
  // moment.
  setSplashLineWidth(view, hx_splashLineWidth(view));
}

void setSplashLineWidth(UIView& view, double width) {
  HX_FORWARD(setSplashLineWidth, width);
  // Kept apart from the draw width, with other factors: a width of 10 gives smear 40, while blur
  // and mosaic take 10 unchanged. Any other brush keeps its own width, though the value is still
  // stored.
  attached(view).splashLineWidth = width;
  auto splash = hx_splashView(view);
  auto brush = splash ? splash->brush() : nullptr;
  if (is<HXSmearBrush>(brush))
    brush->setLineWidth(width * 4);
  else if (is<HXBlurryBrush>(brush) || is<HXMosaicBrush>(brush))
    brush->setLineWidth(width);
}

void setEditDelegate(UIView& view, const std::shared_ptr<HXPhotoEditDelegate>& delegate) {
  HX_FORWARD(setEditDelegate, delegate);
  // Held weakly, so the caller must keep the delegate alive. Replacing one delegate with another
  // takes effect through this line alone, because handlers already installed look it up at each
  // call.
  attached(view).editDelegate = delegate;
  auto draw = hx_drawView(view), splash = hx_splashView(view);
  auto sticker = hx_stickerView(view);
  if (!delegate) {
    if (draw) draw->setDrawBegan(nullptr), draw->setDrawEnded(nullptr);
    if (splash) splash->setDrawBegan(nullptr), splash->setDrawEnded(nullptr);
    // The sticker layer's moving handlers stay; they find no delegate now.
    if (sticker) sticker->setTapEnded(nullptr);
    return;
  }
  // Each handler finds the view and its delegate again when it runs; gone means nothing.
  auto tell = [weak = view.weakAs<UIView>()](std::optional<Done> (HXPhotoEditDelegate::*method)()) {
    return [weak, method] {
      auto self = weak.lock();
      // The locked pointer keeps the delegate alive until the call below returns, even if its last
      // other owner lets go meanwhile.
      auto target = self ? editDelegate(*self) : nullptr;
      if (target) ((*target).*method)();
    };
  };
  if (draw) {
    draw->setDrawBegan(tell(&HXPhotoEditDelegate::hx_photoEditDrawBegan));
    draw->setDrawEnded(tell(&HXPhotoEditDelegate::hx_photoEditDrawEnded));
  }
  if (splash) {
    splash->setDrawBegan(tell(&HXPhotoEditDelegate::hx_photoEditSplashBegan));
    splash->setDrawEnded(tell(&HXPhotoEditDelegate::hx_photoEditSplashEnded));
  }
  if (sticker) {
    // Written out instead of using tell, because this handler has to pass on whether the sticker
    // was active.
    sticker->setTapEnded([weak = view.weakAs<UIView>()](const std::shared_ptr<HXStickerItem>&, bool wasActive) {
      auto self = weak.lock();
      if (auto target = self ? editDelegate(*self) : nullptr) target->hx_photoEditStickerDidSelectViewIsActive(wasActive);
    });
    // Adapts tell to handlers that receive a sticker, which is dropped. The reference to tell is
    // used only while this function runs; the returned handler owns its copy, told, and may
    // outlive it.
    auto forItem = [&tell](std::optional<Done> (HXPhotoEditDelegate::*method)()) {
      return [told = tell(method)](const std::shared_ptr<HXStickerItem>&) { told(); };
    };
    sticker->setMovingBegan(forItem(&HXPhotoEditDelegate::hx_photoEditStickerMovingBegan));
    sticker->setMovingEnded(forItem(&HXPhotoEditDelegate::hx_photoEditStickerMovingEnded));
  }
}

std::shared_ptr<HXPhotoEditDelegate> editDelegate(UIView& view) {
  // Forwards like the setter, so asking any view of the chain finds the delegate stored with the
  // last one.
  HX_FORWARD(editDelegate);
  return peek(view).editDelegate.lock();
}
