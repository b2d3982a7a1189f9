#pragma once
// The native UI feature: alerts, confirms, prompts, action sheets, date and time pickers and
// the column picker shown over the app's screen, answered when the user acts; toasts, the
// image preview, the app window's menu and title bar, and a waiting view. Main thread only;
// one object per page, owned by the core. Its dialogs refer to it weakly; releasing it takes
// its dialogs and its waiting view down unanswered.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/widgets/H5CoreAlertViewControllerDelegate.h"
#include "platform/core/widgets/QLRUIDateTimePickerViewControllerDelegate.h"
#include "platform/core/widgets/QLRUIWaitingViewDelegate.h"
#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/ui/UIActionSheetDelegate.h"
#include "platform/ui/UIAlertViewDelegate.h"
#include "platform/ui/UIGeometry.h"
#include "plugins/core/ui/ZPPopTraceInfo.h"

class ClassTable;
template <class T>
class ClassBuilder;
class H5XUIToast;
class QLRUIWaitingView;
class VNQANavMenuStore;
class QLRUIDateTimePickerViewController;
class UIViewController;
struct VNJLDate;
class VNZPPickerView;

// Posted (no object) to close the waiting view of every page.
inline constexpr const char* ZPUICloseWaitingNotificationKey = "ZPUICloseWaitingNotificationKey";

class ZPNativeUI : public ZPPlugin,
                   public H5CoreAlertViewControllerDelegate,
                   public QLRUIDateTimePickerViewControllerDelegate,
                   public UIActionSheetDelegate,
                   public UIAlertViewDelegate,
                   public QLRUIWaitingViewDelegate,
                   public VNSlidrImageItemDelegate {
 public:
  ~ZPNativeUI() override;

  // ---- actions ----
  void alert(const ZPMethod& command);
  void confirm(const ZPMethod& command);
  void prompt(const ZPMethod& command);
  void actionSheet(const ZPMethod& command);
  void _NativeObj_close(const ZPMethod& command);
  void pickDate(const ZPMethod& command);
  void pickTime(const ZPMethod& command);
  void showPicker(const ZPMethod& command);
  void updatePicker(const ZPMethod& command);
  // The column picker on screen, if any.
  std::shared_ptr<VNZPPickerView> pickerView() const { return pickerView_.lock(); }

  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // ---- delegate entries ----
  void alertViewControllerClickedButtonAtIndex(H5CoreAlertViewController& controller, int64_t index) override;
  void didSelectDate(const VNJLDate& date) override;
  void clickedButtonAtIndex(UIActionSheet& actionSheet, int64_t buttonIndex) override;
  void didDismissWithButtonIndex(UIAlertView& alertView, int64_t buttonIndex) override;
  void didCancleSelect() override;
  void alertViewDidDismissWithButtonIndex(UIViewController& dialog, int64_t index);
  void promptCallbck(const std::string& callbackId, int64_t withButtonIndex, const std::optional<std::string>& withText);
  void tarckObj(const std::shared_ptr<NSObject>& obj, int64_t withType, const std::string& withCbid);
  void removeTraceObj(const NSObject* obj);
  void addNativeObject(const std::shared_ptr<NSObject>& obj, const std::optional<std::string>& UUID,
                       const std::string& callBackid, const std::string& type);

  // The answer of a tap on a legacy sheet at `sheetIndex`: d the page position of the
  // destructive button (0 when none); cancel answers 0.
  // Sheet indexes are -1 for a missing destructive or cancel button.
  static int64_t legacySheetAnswer(int64_t sheetIndex, int64_t destructiveSheetIndex, int64_t cancelSheetIndex,
                                   int64_t numberOfButtons, int64_t destructivePagePosition);

  size_t traceCount() const { return m_pPopTrace.size(); }
  size_t nativeObjectCount() const { return m_NativeObjArray ? m_NativeObjArray->size() : 0; }

  // ---- toast, image preview, menus, title bar, waiting view ----
  // (ZPNativeUIToast.cpp, ZPNativeUIPreview.cpp, ZPNativeUIMenus.cpp, ZPNativeUIWaiting.cpp)
  void initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext) override;
  void toast(const ZPMethod& command);
  void closeToast(const ZPMethod& command);
  void previewImage(const ZPMethod& command);
  void closePreviewImage(const ZPMethod& command);
  void showMenu(const ZPMethod& command);
  void hideMenu(const ZPMethod& command);
  ZPSyncResult isTitlebarVisible(const ZPMethod& command);
  void setTitlebarVisible(const ZPMethod& command);
  ZPSyncResult getTitlebarHeight(const ZPMethod& command);
  void setUiStyle(const ZPMethod& command);
  void WaitingView(const ZPMethod& command);
  void WaitingView_setTitle(const ZPMethod& command);
  void WaitingView_close(const ZPMethod& command);
  void closeWaiting(const ZPMethod& command);
  void longPressForIndex(int64_t index, const std::string& url, const std::string& path) override;
  void hudWasHidden(UIView& sender) override;
  void handlCloseWaiting();
  // Takes the waiting view down without answering.
  void __WaitingView_close();
  std::shared_ptr<VNQANavMenuStore> menuStoreWithStyle(const nlohmann::json& style, const nlohmann::json& withMenuItemStyles);
  void onNeedLayout() override;
  std::shared_ptr<H5XUIToast> curToast() const { return curToast_.lock(); }
  std::shared_ptr<ZPNativeImageSliderView> imageSliderView() const { return imageSliderView_.lock(); }
  std::shared_ptr<QLRUIWaitingView> waitingView() const { return m_pWaitingView; }

 private:
  struct NativeObject {
    std::weak_ptr<NSObject> natObj;
    std::string cbid;
    std::string type;
  };
  void dropNativeObjectOf(const NSObject* obj);
  void legacyActionSheet(const std::optional<std::string>& title, const std::optional<std::string>& cancel,
                         const std::vector<std::pair<std::string, bool>>& buttons, const std::string& cb,
                         const std::optional<std::string>& objectId);
  void legacyPrompt(const ZPMethod& command);
  void remember(const std::shared_ptr<UIViewController>& dialog);
  // The picker's frame (the page's popover, else a point at the window's middle) and options.
  static CGRect pickRect(const nlohmann::json& options);
  // The key of the pick and its callback id, when both are given.
  std::optional<std::pair<std::string, std::string>> pickRequest(const ZPMethod& command) const;
  void presentDatePicker(const std::shared_ptr<QLRUIDateTimePickerViewController>& picker, const ZPMethod& command,
                  const nlohmann::json& options);

  std::optional<std::map<std::string, std::string>> m_pDatePickDic;
  std::weak_ptr<VNZPPickerView> pickerView_;

  std::map<std::string, std::shared_ptr<ZPPopTraceInfo>> m_pPopTrace;
  std::optional<std::map<std::string, NativeObject>> m_NativeObjArray;
  // Alerts and prompts the page cannot close; taken down with the plugin.
  std::vector<std::weak_ptr<UIViewController>> untracked_;

  // ---- toast, image preview, waiting view ----
  // The view toasts, previews and waiting views go over: the key window, else the app
  // window's view.
  std::shared_ptr<UIView> overlayParent() const;
  std::weak_ptr<H5XUIToast> curToast_;
  std::weak_ptr<ZPNativeImageSliderView> imageSliderView_;
  std::map<std::string, std::string> m_previewImgDic;  // page id -> long-press callback id
  std::shared_ptr<QLRUIWaitingView> m_pWaitingView;
};

void registerZPNativeUI(ClassTable& table);
void registerZPNativeUIToastActions(ClassBuilder<ZPNativeUI>& builder);
void registerZPNativeUIPreviewActions(ClassBuilder<ZPNativeUI>& builder);
void registerZPNativeUIMenuActions(ClassBuilder<ZPNativeUI>& builder);
void registerZPNativeUIWaitingActions(ClassBuilder<ZPNativeUI>& builder);
