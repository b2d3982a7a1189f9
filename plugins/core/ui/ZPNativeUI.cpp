/*
 * Puts up dialogs for page calls and sends the user's choice back to the page's callback id. Each
 * action reads its slots, picks a system dialog by version and leaves a weak trace of it: a record
 * in m_pPopTrace, or an entry in untracked_ for dialogs whose handlers carry the callback id
 * themselves. Delegate methods find their record by the dialog's key and remove it before
 * answering. Action sheets may also be entered under a handle by which the page can close them.
 * The destructor goes through these traces to take down what is still showing, without answering.
 */
#include "plugins/core/ui/ZPNativeUI.h"
#include "platform/foundation/MainThreadCheck.h"
#include "plugins/core/ui/ZPNativeUIParams.h"
#include "plugins/core/ui/VNZPPickerView.h"

#include <algorithm>
#include <cctype>

#include "platform/core/widgets/H5CoreAlertViewController.h"
#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/widgets/VNCoreAlertManager.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

using nlohmann::json;
using Helper = ZPPluginParamHelper;

using namespace native_ui;

namespace {
// Dismissed through its presenter, so what it presented on top goes with it.
void takeDown(const std::shared_ptr<UIViewController>& dialog) {
  // A dialog that has already closed has no presenter and is left alone.
  if (!dialog) return;
  if (auto presenter = dialog->presentingViewController()) presenter->dismissViewControllerAnimated(false);
}
}  // namespace

// By now weak references to this object no longer lock, so handlers that captured one do nothing.
// Delegates and the picker's blocks are not covered by that and are cleared by hand, each before
// its dialog is dismissed.
ZPNativeUI::~ZPNativeUI() {
  // The column picker slides out without answering.
  if (auto sheet = pickerView_.lock()) {
    // The sheet holds itself until its slide ends and so outlives this object; a tap on OK or
    // Cancel in that time would still run the blocks.
    sheet->setCancelBlock(nullptr);
    sheet->setConfirmBlock(nullptr);
    sheet->setChangeBlock(nullptr);
    sheet->_hide();
  }
  // The waiting view goes unanswered; the close-waiting notification no longer reaches us.
  __WaitingView_close();
  NSNotificationCenter::defaultCenter().removeObserver(this);
  // Every dialog goes down unanswered: its handlers find the plugin gone.
  for (auto& [key, info] : m_pPopTrace) {
    // The record does not own its dialog. A reference that was not set or has expired locks to
    // null, which the casts and takeDown pass over.
    auto sheet = info->actionSheet.lock();
    if (auto legacy = std::dynamic_pointer_cast<UIActionSheet>(sheet)) {
      legacy->setDelegate(nullptr);
      legacy->dismissWithClickedButtonIndex(0, false);
    }
    takeDown(std::dynamic_pointer_cast<UIViewController>(sheet));
    auto alertView = info->alertView.lock();
    if (auto core = std::dynamic_pointer_cast<H5CoreAlertViewController>(alertView)) core->setDelegate(nullptr);
    if (auto legacy = std::dynamic_pointer_cast<UIAlertView>(alertView)) {
      legacy->setDelegate(nullptr);
      legacy->dismissWithClickedButtonIndex(0, false);
    }
    takeDown(std::dynamic_pointer_cast<UIViewController>(alertView));
  }
  m_pPopTrace.clear();
  m_pDatePickDic.reset();
  for (auto& weak : untracked_) takeDown(weak.lock());
}

void ZPNativeUI::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>&) {
  // Only the contexts are dropped here; dialogs still on screen wait for the destructor.
  setJSFrameContext(nullptr);
  setAppContext(nullptr);
}

// ---- alert and confirm ------------------------------------------------------------------

void ZPNativeUI::alert(const ZPMethod& command) {
  // The slots are message, callback id, title and button text. Only the button has a default other
  // than empty text, the localized OK.
  const auto& params = command.getArgumentAtIndex(1);
  auto message = textAt(params, 0);
  auto cb = textAt(params, 1);
  auto title = textAt(params, 2);
  auto button = textAt(params, 3).value_or(VNLocalizable::userLocalizedStringForKey("OK"));
  std::weak_ptr<ZPNativeUI> weak = weakAs<ZPNativeUI>();
  auto shown = VNCoreAlertManager::sharedManager().showAlertWithTitle(
      title.value_or(""), message.value_or(""), {button}, [weak, cb](int64_t index) {
        auto self = weak.lock();
        // An alert answers with an object, {"index": 0} for its single button, where confirm
        // answers with the bare number.
        if (self && cb) self->toSucessCallback(*cb, json{{"index", index}});
      });
  remember(shown);
}

void ZPNativeUI::confirm(const ZPMethod& command) {
  const auto& params = command.getArgumentAtIndex(1);
  const std::string message = Helper::getStringValue(Helper::at(params, 0), "");
  const std::string cb = Helper::getStringValue(Helper::at(params, 1), "");
  std::optional<std::string> title;
  std::vector<std::string> buttons;
  int64_t align = 0;
  // Two forms are taken. A string here is the title, with the buttons in slot 3; an object carries
  // title, buttons and verticalAlign itself, and slot 3 is then not read.
  const auto& slot2 = Helper::at(params, 2);
  if (slot2.is_string()) {
    title = slot2.get<std::string>();
    buttons = texts(Helper::at(params, 3));
  } else if (slot2.is_object()) {
    title = textIn(slot2, g_qlr_string_title);
    buttons = texts(Helper::member(slot2, "buttons"));
    // 0 is centre, 1 top, 2 bottom. A missing or unknown text matches none of the three and stays
    // at centre.
    auto alignText = textIn(slot2, "verticalAlign");
    if (alignText == kTop) align = 1;
    if (alignText == kBottom) align = 2;
    if (alignText == kCenter) align = 0;
  }
  if (buttons.empty()) buttons = okCancel();

  // Only top and bottom need the dialog that can be aligned. It reports through a delegate, so its
  // callback id goes into a record; the centred one carries the id in its handler.
  if (align == 1 || align == 2) {
    auto presenter = vn_findCurrentShowingViewController();
    if (!presenter) return;
    auto controller = H5CoreAlertViewController::initWithTitle(title.value_or(""), message, buttons, align);
    controller->setDelegate(std::static_pointer_cast<H5CoreAlertViewControllerDelegate>(selfAs<ZPNativeUI>()));
    // This style leaves the views beneath in place, so the page can show through around the
    // dialog.
    if (JLDeviceOSInfo::systemVersion() > 2) controller->setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
    presenter->presentViewController(controller, false);
    // Type 3 must match the check in alertViewDidDismissWithButtonIndex, or the choice is dropped
    // without an answer.
    auto info = ZPPopTraceInfo::infoWithType(3, cb);
    info->alertView = controller;
    m_pPopTrace[ZPPopTraceInfo::getObjectKey(controller.get())] = info;
    return;
  }
  std::weak_ptr<ZPNativeUI> weak = weakAs<ZPNativeUI>();
  auto shown = VNCoreAlertManager::sharedManager().showAlertWithTitle(
      title.value_or(""), message, buttons, [weak, cb](int64_t index) {
        auto self = weak.lock();
        if (self && !cb.empty()) self->toSucessCallback(cb, index);
      });
  remember(shown);
}

void ZPNativeUI::alertViewControllerClickedButtonAtIndex(H5CoreAlertViewController& controller, int64_t index) {
  VEXO_DCHECK_MAIN_THREAD();
  alertViewDidDismissWithButtonIndex(controller, index);
}

void ZPNativeUI::alertViewDidDismissWithButtonIndex(UIViewController& dialog, int64_t index) {
  auto core = dynamic_cast<H5CoreAlertViewController*>(&dialog);
  // Cleared first, so the dismissal at the end cannot come back here as a second choice.
  if (core) core->setDelegate(nullptr);
  auto it = m_pPopTrace.find(ZPPopTraceInfo::getObjectKey(&dialog));
  if (it != m_pPopTrace.end()) {
    // The record is copied out because erasing ends the iterator, and erased before the answer so
    // that it is used only once.
    auto info = it->second;
    m_pPopTrace.erase(it);
    if (!info->JSCbID.empty() && info->type == 3) toSucessCallback(info->JSCbID, index);
  }
  // Taken down even without a callback id: nothing else could close it.
  if (core) core->dismissViewControllerAnimated(false);
}

// ---- prompt -------------------------------------------------------------------------------

void ZPNativeUI::prompt(const ZPMethod& command) {
  // The slots are message, callback id, title, placeholder and buttons; legacyPrompt reads the
  // same ones from the command.
  const auto& params = command.getArgumentAtIndex(1);
  auto message = textAt(params, 0);
  auto cb = textAt(params, 1);
  auto title = textAt(params, 2);
  auto placeholder = textAt(params, 3);
  const auto& buttonsSlot = Helper::at(params, 4);
  if (JLDeviceOSInfo::systemVersion() < 3) return legacyPrompt(command);
  auto presenter = vn_findCurrentShowingViewController();
  if (!presenter) return;

  auto controller = UIAlertController::alertControllerWithTitle(title.value_or(""), message.value_or(""),
                                                               UIAlertControllerStyle::Alert);
  controller->addTextFieldWithConfigurationHandler([placeholder](UITextField& field) {
    if (placeholder) field.setPlaceholder(*placeholder);
  });
  std::weak_ptr<ZPNativeUI> weak = weakAs<ZPNativeUI>();
  // The actions belong to the controller, so a strong reference in their handlers would keep it
  // alive in a ring.
  std::weak_ptr<UIAlertController> weakAlert = controller;
  auto answer = [weak, weakAlert, cb](int64_t index) {
    auto self = weak.lock();
    auto alert = weakAlert.lock();
    if (!self || !alert || !cb) return;
    std::optional<std::string> text;
    // Read at the moment of the tap, so the page gets what was typed last. Without a callback id
    // nothing is read or sent.
    if (!alert->textFields().empty()) text = alert->textFields().front()->text();
    self->promptCallbck(*cb, index, text);
  };
  if (buttonsSlot.is_array()) {
    for (const auto& title : texts(buttonsSlot)) {
      controller->addAction(UIAlertAction::actionWithTitle(title, UIAlertActionStyle::Default,
                                                           [answer, weakAlert](UIAlertAction& action) {
        auto alert = weakAlert.lock();
        if (!alert) return;
        const auto& actions = alert->actions();
        // The position is found by the action's identity and not its title, so with the buttons
        // ["A","A"] the second still answers 1.
        auto found = std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.get() == &action; });
        answer(found == actions.end() ? -1 : int64_t(found - actions.begin()));
      }));
    }
  } else {
    // With no list from the page, OK answers 0 and Cancel answers 1; legacyPrompt adds its buttons
    // in the same order to give the same numbers.
    auto buttons = okCancel();
    controller->addAction(UIAlertAction::actionWithTitle(buttons[0], UIAlertActionStyle::Default,
                                                         [answer](UIAlertAction&) { answer(0); }));
    controller->addAction(UIAlertAction::actionWithTitle(buttons[1], UIAlertActionStyle::Cancel,
                                                         [answer](UIAlertAction&) { answer(1); }));
  }
  presenter->presentViewController(controller, true);
  // The handlers know the callback id, so no record is needed; this only lets the destructor find
  // the dialog.
  remember(controller);
}

void ZPNativeUI::promptCallbck(const std::string& callbackId, int64_t withButtonIndex,
                               const std::optional<std::string>& withText) {
  // Text that could not be read is sent as an empty string, so the message member is present in
  // each answer.
  toSucessCallback(callbackId, json{{g_qlr_string_message, withText.value_or("")}, {"index", withButtonIndex}});
}

// ---- action sheet -------------------------------------------------------------------------

void ZPNativeUI::actionSheet(const ZPMethod& command) {
  // The slots are the options, the callback id and an optional handle under which the page may
  // later close the sheet.
  const auto& params = command.getArgumentAtIndex(1);
  const auto& options = Helper::at(params, 0);
  const std::string cb = textAt(params, 1).value_or("");
  auto objectId = textAt(params, 2);

  std::optional<std::string> title, cancel;
  struct Button {
    std::string title;
    bool destructive = false;
  };
  std::vector<Button> buttons;
  std::optional<CGRect> popoverRect;
  if (options.is_object()) {
    title = textIn(options, g_qlr_string_title);
    // An empty title shows nothing, like an absent one.
    if (title && title->empty()) title.reset();
    cancel = textIn(options, kCancel);
    // An absent cancel text means no cancel button, while an empty one asks for the localized
    // default.
    if (cancel && cancel->empty()) cancel = VNLocalizable::userLocalizedStringForKey("Cancel");
    const auto& list = Helper::member(options, "buttons");
    if (list.is_array()) {
      for (const auto& b : list) {
        auto t = textIn(b, g_qlr_string_title);
        // An entry without a title is skipped and takes no number: in
        // [{"title":"A"},{},{"title":"B"}], B is the second button and answers 2.
        if (!b.is_object() || !t) continue;
        auto style = textIn(b, g_qlr_string_style);
        buttons.push_back({*t, style && equalsIgnoringCase(*style, "destructive")});
      }
    }
    const auto& popover = Helper::member(options, kPopover);
    if (popover.is_object()) {
      CGRect r{Helper::getFloatValueInDict(popover, kLeft, 0), Helper::getFloatValueInDict(popover, kTop, 0),
               Helper::getFloatValueInDict(popover, g_qlr_string_width, 0),
               Helper::getFloatValueInDict(popover, g_qlr_string_height, 0)};
      // A rectangle without width or height counts as not given, so left and top alone fall back
      // to the default anchor below.
      if (!CGRectIsEmpty(r)) popoverRect = r;
    }
  }
  // With nothing to show, the call ends without an answer.
  if (buttons.empty() && !cancel && !title) return;
  if (JLDeviceOSInfo::systemVersion() < 3) {
    std::vector<std::pair<std::string, bool>> list;
    for (const auto& b : buttons) list.emplace_back(b.title, b.destructive);
    return legacyActionSheet(title, cancel, list, cb, objectId);
  }
  auto presenter = vn_findCurrentShowingViewController();
  if (!presenter) return;

  auto controller = UIAlertController::alertControllerWithTitle(title, std::nullopt, UIAlertControllerStyle::ActionSheet);
  std::weak_ptr<ZPNativeUI> weak = weakAs<ZPNativeUI>();
  std::weak_ptr<UIAlertController> weakSheet = controller;
  // Shared by the handlers of all the buttons. Both references are weak, and a sheet that is
  // already gone gives null, which the two removals ignore.
  auto answer = [weak, weakSheet, cb](int64_t value) {
    auto self = weak.lock();
    if (!self) return;
    auto sheet = weakSheet.lock();
    if (!cb.empty()) self->toSucessCallback(cb, value);
    // Answered once: neither the record nor the page's handle outlives the tap.
    self->removeTraceObj(sheet.get());
    self->dropNativeObjectOf(sheet.get());
  };
  if (cancel)
    controller->addAction(UIAlertAction::actionWithTitle(*cancel, UIAlertActionStyle::Cancel,
                                                         [answer](UIAlertAction&) { answer(0); }));
  for (size_t n = 0; n < buttons.size(); ++n) {
    auto style = buttons[n].destructive ? UIAlertActionStyle::Destructive : UIAlertActionStyle::Default;
    // 0 is kept for cancel even when there is no cancel button, so the page's buttons count from
    // 1.
    controller->addAction(UIAlertAction::actionWithTitle(buttons[n].title, style,
                                                         [answer, n](UIAlertAction&) { answer(int64_t(n) + 1); }));
  }
  // A popover needs a view and a rectangle to point at. Without one from the page it is anchored
  // at the middle of the bottom edge: bounds of 1024 x 768 at the origin give (512, 768), 1 x 1.
  if (Device::current().profile().idiom == 1) {
    if (auto popover = controller->popoverPresentationController()) {
      std::shared_ptr<UIView> source = UIApplication::sharedApplication()->keyWindow();
      if (!source) source = presenter->view();
      popover->setSourceView(source);
      auto b = source->bounds();
      popover->setSourceRect(popoverRect.value_or(CGRect{CGRectGetMidX(b), CGRectGetMaxY(b), 1, 1}));
      popover->setPermittedArrowDirections(15);
    }
  }
  presenter->presentViewController(controller, true);
  tarckObj(controller, 6, cb);
  addNativeObject(controller, objectId, cb, kActionSheetType);
}

void ZPNativeUI::_NativeObj_close(const ZPMethod& command) {
  // The handle arrives in the place of the callback id; the id to answer is the one stored when
  // the sheet was opened.
  const std::string objectId = command.callbackId();
  if (objectId.empty() || !m_NativeObjArray) return;
  auto it = m_NativeObjArray->find(objectId);
  if (it == m_NativeObjArray->end()) return;
  // Copied before the erase, because the type and callback id are still needed for the answer at
  // the end.
  NativeObject entry = it->second;
  m_NativeObjArray->erase(it);
  if (m_NativeObjArray->empty()) m_NativeObjArray.reset();
  auto object = entry.natObj.lock();
  if (!object) return;
  removeTraceObj(object.get());
  if (auto legacy = std::dynamic_pointer_cast<UIActionSheet>(object)) {
    // Without its delegate the old sheet cannot report this dismissal as a click, which leaves the
    // -1 below as the only answer.
    legacy->setDelegate(nullptr);
    legacy->dismissWithClickedButtonIndex(-1, true);
  } else if (auto controller = std::dynamic_pointer_cast<UIViewController>(object)) {
    controller->dismissViewControllerAnimated(true);
  }
  // -1 tells the page that it closed the sheet itself, apart from 0 for cancel and 1 upwards for
  // buttons. A sheet that had already gone gets no answer.
  if (entry.type == kActionSheetType && !entry.cbid.empty()) toSucessCallback(entry.cbid, int64_t(-1));
}

void ZPNativeUI::tarckObj(const std::shared_ptr<NSObject>& obj, int64_t withType, const std::string& withCbid) {
  if (!obj) return;
  auto info = ZPPopTraceInfo::infoWithType(withType, withCbid);
  // A weak reference: the record must not keep a closed sheet alive.
  info->actionSheet = obj;
  m_pPopTrace[ZPPopTraceInfo::getObjectKey(obj.get())] = info;
}

void ZPNativeUI::removeTraceObj(const NSObject* obj) {
  if (obj) m_pPopTrace.erase(ZPPopTraceInfo::getObjectKey(obj));
}

void ZPNativeUI::addNativeObject(const std::shared_ptr<NSObject>& obj, const std::optional<std::string>& UUID,
                                 const std::string& callBackid, const std::string& type) {
  if (!UUID) return;
  // The table exists only while it has entries. A handle used again replaces the earlier entry,
  // and that sheet can then no longer be closed by it.
  if (!m_NativeObjArray) m_NativeObjArray.emplace();
  (*m_NativeObjArray)[*UUID] = NativeObject{obj, callBackid, type};
}

void ZPNativeUI::dropNativeObjectOf(const NSObject* obj) {
  if (!m_NativeObjArray || !obj) return;
  for (auto it = m_NativeObjArray->begin(); it != m_NativeObjArray->end();) {
    auto held = it->second.natObj.lock();
    // Entries whose object has gone are swept out on the same pass, so handles of sheets that
    // closed some other way do not pile up.
    it = (held.get() == obj || !held) ? m_NativeObjArray->erase(it) : std::next(it);
  }
  if (m_NativeObjArray->empty()) m_NativeObjArray.reset();
}

// ---- older systems ----------------------------------------------------------------------

void ZPNativeUI::legacyActionSheet(const std::optional<std::string>& title, const std::optional<std::string>& cancel,
                                   const std::vector<std::pair<std::string, bool>>& buttons, const std::string& cb,
                                   const std::optional<std::string>& objectId) {
  auto sheet = UIActionSheet::initWithTitle(title, std::static_pointer_cast<UIActionSheetDelegate>(selfAs<ZPNativeUI>()));
  auto info = ZPPopTraceInfo::infoWithType(5, cb);
  // The first destructive button leads; later ones are ordinary.
  int64_t destructive = -1;
  for (size_t n = 0; n < buttons.size(); ++n) {
    if (buttons[n].second && destructive < 0) destructive = int64_t(n);
    // Marks the destructive button's place in the page's list, since the sheet shows it in
    // another. The page's [A, B destructive, C] with a cancel is stored as [0,1,0] and shown as
    // [B, A, C, Cancel].
    info->buttonIndexs.push_back(int64_t(n) == destructive ? 1 : 0);
  }
  if (destructive >= 0) sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(buttons[size_t(destructive)].first));
  for (size_t n = 0; n < buttons.size(); ++n)
    if (int64_t(n) != destructive) sheet->addButtonWithTitle(buttons[n].first);
  if (cancel) sheet->setCancelButtonIndex(sheet->addButtonWithTitle(*cancel));
  sheet->showInView(UIApplication::sharedApplication()->keyWindow());
  info->actionSheet = sheet;
  m_pPopTrace[ZPPopTraceInfo::getObjectKey(sheet.get())] = info;
  addNativeObject(sheet, objectId, cb, kActionSheetType);
}

void ZPNativeUI::clickedButtonAtIndex(UIActionSheet& actionSheet, int64_t buttonIndex) {
  VEXO_DCHECK_MAIN_THREAD();
  // A click is handled once: the delegate goes first, then the record and the page's handle, and
  // only then is the page answered.
  actionSheet.setDelegate(nullptr);
  auto it = m_pPopTrace.find(ZPPopTraceInfo::getObjectKey(&actionSheet));
  if (it == m_pPopTrace.end()) return;
  auto info = it->second;
  m_pPopTrace.erase(it);
  dropNativeObjectOf(&actionSheet);
  if (info->JSCbID.empty() || info->type != 5) return;
  // Turns the stored marks back into the page's position: [0,1,0] gives 1. With no mark it stays
  // 0, which legacySheetAnswer uses only when there is a destructive button.
  int64_t d = 0;
  auto found = std::find(info->buttonIndexs.begin(), info->buttonIndexs.end(), 1);
  if (found != info->buttonIndexs.end()) d = int64_t(found - info->buttonIndexs.begin());
  toSucessCallback(info->JSCbID, legacySheetAnswer(buttonIndex, actionSheet.destructiveButtonIndex(),
                                                   actionSheet.cancelButtonIndex(), actionSheet.numberOfButtons(), d));
}

void ZPNativeUI::legacyPrompt(const ZPMethod& command) {
  const auto& params = command.getArgumentAtIndex(1);
  auto alertView = UIAlertView::initWithTitle(textAt(params, 2).value_or(""), textAt(params, 0).value_or(""),
                                              std::static_pointer_cast<UIAlertViewDelegate>(selfAs<ZPNativeUI>()));
  alertView->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
  if (auto placeholder = textAt(params, 3)) alertView->textFieldAtIndex(0)->setPlaceholder(*placeholder);
  const auto& buttonsSlot = Helper::at(params, 4);
  if (buttonsSlot.is_array()) {
    for (const auto& title : texts(buttonsSlot)) alertView->addButtonWithTitle(title);
  } else {
    auto buttons = okCancel();
    alertView->addButtonWithTitle(buttons[0]);
    alertView->setCancelButtonIndex(alertView->addButtonWithTitle(buttons[1]));
  }
  alertView->show();
  // Type 4 is what didDismissWithButtonIndex looks for. The id goes into the record because this
  // dialog answers through a delegate.
  auto info = ZPPopTraceInfo::infoWithType(4, textAt(params, 1).value_or(""));
  info->alertView = alertView;
  m_pPopTrace[ZPPopTraceInfo::getObjectKey(alertView.get())] = info;
}

void ZPNativeUI::didDismissWithButtonIndex(UIAlertView& alertView, int64_t buttonIndex) {
  VEXO_DCHECK_MAIN_THREAD();
  alertView.setDelegate(nullptr);
  auto it = m_pPopTrace.find(ZPPopTraceInfo::getObjectKey(&alertView));
  if (it == m_pPopTrace.end()) return;
  auto info = it->second;
  m_pPopTrace.erase(it);
  if (info->JSCbID.empty() || info->type != 4) return;
  // The text is taken from the dialog after it has closed, while the caller's reference still
  // keeps it valid.
  auto field = alertView.textFieldAtIndex(0);
  promptCallbck(info->JSCbID, buttonIndex, field ? std::optional<std::string>(field->text()) : std::nullopt);
}

int64_t ZPNativeUI::legacySheetAnswer(int64_t sheetIndex, int64_t destructiveSheetIndex, int64_t cancelSheetIndex,
                                      int64_t numberOfButtons, int64_t destructivePagePosition) {
  // Maps a place on the sheet to the page's numbering, 0 for cancel and position plus one for a
  // button. For the page's [A, B destructive, C], shown as [B, A, C, Cancel] with position 1:
  // index 3 gives 0, index 0 gives 2, index 1 gives 1 and index 2 gives 3.
  if (sheetIndex == cancelSheetIndex && cancelSheetIndex >= 0) return 0;
  const bool hasDestructive = destructiveSheetIndex >= 0;
  const int64_t d = hasDestructive ? destructivePagePosition : 0;
  if (hasDestructive && sheetIndex == destructiveSheetIndex) return d + 1;
  // From here i counts ordinary buttons only. The destructive one leads the sheet and takes one
  // place off; a cancel button that is not last takes another, which does not arise for sheets
  // built by legacyActionSheet.
  int64_t i = sheetIndex;
  if (hasDestructive) --i;
  if (cancelSheetIndex >= 0 && cancelSheetIndex != numberOfButtons - 1) --i;
  // Ordinary buttons before the destructive one's page position keep their count; those after it
  // move up one to leave room for its number.
  if (i < d) return i + 1;
  return hasDestructive ? i + 2 : i + 1;
}

void ZPNativeUI::remember(const std::shared_ptr<UIViewController>& dialog) {
  if (!dialog) return;
  // Closed dialogs are cleared out on each call, so the list does not grow with the number of
  // alerts a page has shown.
  std::erase_if(untracked_, [](const auto& weak) { return weak.expired(); });
  untracked_.push_back(dialog);
}

// Must run before an engine starts on a bundle whose features name this class. Each entry ties a
// selector, colon included, to the method that serves it.
void registerZPNativeUI(ClassTable& table) {
  auto builder = table.add<ZPNativeUI>("ZPNativeUI", "ZPPlugin");
  builder.method("alert:", &ZPNativeUI::alert)
      .method("confirm:", &ZPNativeUI::confirm)
      .method("prompt:", &ZPNativeUI::prompt)
      .method("actionSheet:", &ZPNativeUI::actionSheet)
      .method("_NativeObj_close:", &ZPNativeUI::_NativeObj_close)
      .method("pickDate:", &ZPNativeUI::pickDate)
      .method("pickTime:", &ZPNativeUI::pickTime)
      .method("showPicker:", &ZPNativeUI::showPicker)
      .method("updatePicker:", &ZPNativeUI::updatePicker);
  // The same builder is handed on, so these further actions join the same class entry as those
  // above.
  registerZPNativeUIToastActions(builder);
  registerZPNativeUIPreviewActions(builder);
  registerZPNativeUIMenuActions(builder);
  registerZPNativeUIWaitingActions(builder);
}
