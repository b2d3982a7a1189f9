#pragma once
// The editing protocol's operations, supplied once for every editing surface (the category
// on the view class): each first looks for the view's executor and, when there is one,
// sends it the same call; only a view without an executor acts, on the layers attached to
// it (display, draw, splash and sticker views). What the category keeps for a view lives beside it
// for as long as the view does; the attached views and the delegate are weak and read as
// absent once gone. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/UIColor.h"

class HXBrush;
class HXDrawView;
class HXFilterDataProtocol;
class HXPhotoEditDelegate;
class HXStickerItem;
class HXStickerView;
class UIImage;
class UIView;

// ---- what is attached ----
std::shared_ptr<UIView> hx_protocolxecutor(const UIView& view);
void setHx_protocolxecutor(const UIView& view, const std::shared_ptr<UIView>& executor);
std::shared_ptr<HXDrawView> hx_drawView(const UIView& view);
void setHx_drawView(const UIView& view, const std::shared_ptr<HXDrawView>& drawView);
std::shared_ptr<HXDrawView> hx_splashView(const UIView& view);
void setHx_splashView(const UIView& view, const std::shared_ptr<HXDrawView>& splashView);
std::shared_ptr<HXStickerView> hx_stickerView(const UIView& view);
void setHx_stickerView(const UIView& view, const std::shared_ptr<HXStickerView>& stickerView);
std::shared_ptr<HXFilterDataProtocol> hx_displayView(const UIView& view);
void setHx_displayView(const UIView& view, const std::shared_ptr<HXFilterDataProtocol>& displayView);
// Forgets everything attached to the view.
void clearProtocolxecutor(const UIView& view);

// ---- the operations ----
// Off: remembers each layer's interaction (draw, splash, sticker) and switches it off; on: gives it back.
void photoEditEnable(UIView& view, bool enable);
void changeFilterType(UIView& view, int64_t type);
int64_t getFilterType(UIView& view);
// The animated or still picture the display view renders; null for other views.
std::shared_ptr<UIImage> getFilterImage(UIView& view);

void setDrawEnable(UIView& view, bool enable);
bool drawEnable(UIView& view);
bool isDrawing(UIView& view);
bool drawCanUndo(UIView& view);
void drawUndo(UIView& view);
// Ignores null; re-applies the stored width and colour to the new brush.
void setDrawBrush(UIView& view, const std::shared_ptr<HXBrush>& brush);
void setDrawColor(UIView& view, const std::optional<UIColor>& color);
// Stored, then scaled for the current brush's kind.
void setDrawLineWidth(UIView& view, double width);

bool stickerEnable(UIView& view);
// Makes no sticker active, wherever the active one is; needs no attached view.
void stickerDeactivated(UIView& view);
void activeSelectStickerView(UIView& view);
void removeSelectStickerView(UIView& view);
void setScreenScale(UIView& view, double scale);
double screenScale(UIView& view);
void setStickerMinScale(UIView& view, double scale);
double stickerMinScale(UIView& view);
void setStickerMaxScale(UIView& view, double scale);
double stickerMaxScale(UIView& view);
void createSticker(UIView& view, const std::shared_ptr<HXStickerItem>& item);
std::shared_ptr<HXStickerItem> getSelectSticker(UIView& view);
void changeSelectSticker(UIView& view, const std::shared_ptr<HXStickerItem>& item);

void setSplashEnable(UIView& view, bool enable);
bool splashEnable(UIView& view);
bool isSplashing(UIView& view);
bool splashCanUndo(UIView& view);
void splashUndo(UIView& view);
// 0 mosaic, 1 blur, 2 smear (by the splash brush's kind; others read 0).
uint64_t splashStateType(UIView& view);
// A new brush of the kind (other values: nothing at all), with the stored width re-applied.
void setSplashStateType(UIView& view, uint64_t type);
void setSplashLineWidth(UIView& view, double width);

// Installs the layers' handlers, which tell the delegate (looked up at each call) when it
// answers; null clears them.
void setEditDelegate(UIView& view, const std::shared_ptr<HXPhotoEditDelegate>& delegate);
std::shared_ptr<HXPhotoEditDelegate> editDelegate(UIView& view);

// The stored values, for tests.
std::optional<UIColor> hx_drawLineColor(const UIView& view);
double hx_drawLineWidth(const UIView& view);
double hx_splashLineWidth(const UIView& view);
