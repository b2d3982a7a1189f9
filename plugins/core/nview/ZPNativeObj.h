#pragma once
// The native views feature ("NativeObj"): pages draw native views made and kept by the
// core's app window, keep named bitmaps in native memory, and run transitions between two
// views. One object per page; main thread only, except the bitmap file work, which runs on
// the core's background queue and answers on the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/nview/ZPNativeViewContext.h"  // views
#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
class ZPBitmapObj;  // bitmaps
class ZPNativeView;  // views
class UIView;
class ZPNVAnimation;  // transitions

class ZPNativeObj : public ZPPlugin, public ZPNativeViewContext {
 public:
  ~ZPNativeObj() override;

  // ---- views, draw items and events (ZPNativeObjViews.cpp) ----
  void View(const ZPMethod& method);
  void crateSubNViews(const ZPMethod& method);
  void updateSubNViews(const ZPMethod& method);
  void Navigationbar(const ZPMethod& method);
  void show(const ZPMethod& method);
  void hide(const ZPMethod& method);
  void view_close(const ZPMethod& method);
  void setStyle(const ZPMethod& method);
  ZPSyncResult isVisible(const ZPMethod& method);
  ZPSyncResult getViewById(const ZPMethod& method);
  void view_reset(const ZPMethod& method);
  void view_restore(const ZPMethod& method);
  void view_draw(const ZPMethod& method);
  void drawText(const ZPMethod& method);
  void drawRichText(const ZPMethod& method);
  void view_drawRect(const ZPMethod& method);
  void drawInput(const ZPMethod& method);
  ZPSyncResult getInputFocusById(const ZPMethod& method);
  void setInputFocusById(const ZPMethod& method);
  ZPSyncResult getInputValueById(const ZPMethod& method);
  void drawBitmap(const ZPMethod& method);
  void setImages(const ZPMethod& method);
  void addImages(const ZPMethod& method);
  ZPSyncResult currentImageIndex(const ZPMethod& method);
  void view_clearRect(const ZPMethod& method);
  void view_animate(const ZPMethod& method);
  void addEventListener(const ZPMethod& method);
  void setEventListener(const ZPMethod& method);
  void interceptTouchEvent(const ZPMethod& method);
  void setTouchEventRect(const ZPMethod& method);
  void updateFromHtml(const ZPMethod& method);
  // Lookups other features make on this plugin object: the app window's native view by view
  // id, or by script id; null when none.
  std::shared_ptr<UIView> __getNativeViewById(const std::string& viewUUID);
  std::shared_ptr<UIView> __getNativeViewByJSId(const std::string& jsId);
  // As a view's context: the core's drag steps (2 show, 3 hide, 4 close a ZPNativeView),
  // and kept or one-off success answers into a given web view.
  void drag_view(const std::shared_ptr<UIView>& view, int64_t doAction) override;
  using ZPPlugin::toSucessCallback;
  void toSucessCallback(const std::string& callbackId, const std::string& inWebview, const nlohmann::json& withJSON,
                        bool keepCallback) override;
  using ZPPlugin::toCallback;
  // An answer to a callback in the web view `inWebview` (dropped when it is gone).
  void toCallback(const std::string& callbackId, const std::string& withReslut, const std::string& inWebview);
  // {"_A": the calling web view's id}, or {} without one.
  static nlohmann::json optionsWithJSexecWebviewId(const std::string& webviewId);
  // Draws draw items into the view with the draw options (see View:).
  void drawItems(const std::shared_ptr<ZPNativeView>& view, const nlohmann::json& items, const nlohmann::json& options);

  // ---- bitmaps (ZPNativeObjBitmaps.cpp) ----
  void Bitmap(const ZPMethod& method);
  void load(const ZPMethod& method);
  void loadBase64Data(const ZPMethod& method);
  void save(const ZPMethod& method);
  void captureWebview(const ZPMethod& method);
  ZPSyncResult toBase64Data(const ZPMethod& method);
  void bitmapRecycle(const ZPMethod& method);
  void clear(const ZPMethod& method);
  ZPSyncResult getItems(const ZPMethod& method);
  ZPSyncResult getBitmapById(const ZPMethod& method);
  // The bitmap whose id matches ignoring letter case, or null; main thread. Drawing uses it.
  std::shared_ptr<ZPBitmapObj> bitmapById(const std::string& uuid);
  // The bitmap codes' texts; other codes take the plugin base's.
  std::string errorMsgWithCode(int64_t code) override;

  // ---- transitions (ZPNativeObjAnimations.cpp) ----
  // [0] options, [1] first view, [2] second view (for pops), [3] callback id: runs the
  // transition and answers 0 when it has run; nothing without a first view.
  void startAnimation(const ZPMethod& method);
  // Undoes every transition since the last clear, in the order they started; no answer.
  void clearAnimation(const ZPMethod& method);
  // A view from a description: {"viewId"} names a native view (view id, else script id);
  // otherwise a new one showing the bitmap "uuid" and the "texts" {"value", "textStyles",
  // "textRect"}. Null when there is nothing to show.
  std::shared_ptr<ZPNativeView> genViewWithJSON(const nlohmann::json& json);

 private:
  // ---- views ----
  std::shared_ptr<ZPNativeView> nativeViewById(const nlohmann::json& viewUUID) const;
  std::shared_ptr<ZPNativeView> createNativeViewById(const nlohmann::json& jsId, const std::string& viewUUID,
                                                     const nlohmann::json& styles, const nlohmann::json& drawItems,
                                                     const nlohmann::json& viewType, const nlohmann::json& options);
  void __setNativeView(const std::shared_ptr<ZPNativeView>& view, const nlohmann::json& style);
  void __drawText(const nlohmann::json& text, bool isRichText, const nlohmann::json& inRect,
                  const nlohmann::json& textStyles, const std::optional<std::string>& DrawID,
                  const std::shared_ptr<ZPNativeView>& inNativeObj, const std::string& webviewId);
  void __drawBitmap(const nlohmann::json& source, const nlohmann::json& withSprite, const nlohmann::json& withPosition,
                    const std::optional<std::string>& withDrawId, const std::shared_ptr<ZPNativeView>& inNativeObj);
  // A page path against the calling page's base URL; none when it cannot be mapped.
  std::optional<std::string> sysPath(const std::string& pagePath) const;
  // The same for a file to read: none also where the page may not read.
  std::optional<std::string> readablePath(const std::string& pagePath) const;
  // The draw options for the calling frame's opener, else for the calling web view.
  nlohmann::json openerDrawOptions(const std::string& htmlID) const;

  // ---- bitmaps ----
  std::vector<std::shared_ptr<ZPBitmapObj>> bitmaps_;  // in the order they were made

  // ---- transitions ----
  void clearNVAnimations();
  std::vector<std::shared_ptr<ZPNVAnimation>> NVAnimations_;  // in start order, until cleared
};

void registerZPNativeObj(ClassTable& table);
