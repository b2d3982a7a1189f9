// The waiting view: one per plugin object, answered with 0 when it goes away; any page can
// close every page's view through the close-waiting notification.
#include "plugins/core/ui/ZPNativeUI.h"

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/widgets/QLRUIWaitingView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/ui/ZPNativeUIParams.h"

using namespace native_ui;

void ZPNativeUI::initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext) {
  ZPPlugin::initWithWebView(std::move(webView), std::move(appContext));
  // The observer captures a weak reference, so the notification centre does not keep the plugin
  // alive and a post after its end does nothing. Each plugin object observes the same name, which
  // is how one post reaches every page's view.
  std::weak_ptr<ZPNativeUI> weak = weakAs<ZPNativeUI>();
  NSNotificationCenter::defaultCenter().addObserver(this, ZPUICloseWaitingNotificationKey, [weak](const NSNotification&) {
    if (auto self = weak.lock()) self->handlCloseWaiting();
  });
}

// Slot 0: the view id; slot 1: [title, options, callback id].
void ZPNativeUI::WaitingView(const ZPMethod& command) {
  // The first view wins. A second call stops here before its callback id is stored, so that id
  // gets no answer.
  if (m_pWaitingView) return;
  auto app = appContext();
  auto parent = overlayParent();
  if (!app || !parent) return;
  const auto& params = command.getArgumentAtIndex(1);
  const json& optionSlot = Helper::at(params, 1);
  auto view = QLRUIWaitingView::initWithView(parent);
  view->setDelegate(std::static_pointer_cast<QLRUIWaitingViewDelegate>(selfAs<ZPNativeUI>()));
  view->setJSFrameContext(JSFrameContext());
  view->setAppContext(app);
  view->setWaitingOptions(optionSlot.is_object() ? optionSlot : json::object());
  view->setDetailsLabelText(textAt(params, 0).value_or(""));
  view->setUUID(command.callbackId());
  view->setCallBackID(Helper::getStringValue(Helper::at(params, 2), ""));
  parent->addSubview(view);
  view->show(true);
  m_pWaitingView = view;
}

void ZPNativeUI::WaitingView_setTitle(const ZPMethod& command) {
  auto title = textAt(command.getArgumentAtIndex(1), 0);
  if (m_pWaitingView && title) m_pWaitingView->setDetailsLabelText(*title);
}

void ZPNativeUI::WaitingView_close(const ZPMethod&) {
  if (!m_pWaitingView) return;
  // The id is copied and answered while the view is still held, since the close below gives up the
  // reference. A repeated close finds no view and returns above, so the page gets a single 0.
  const std::string cb = m_pWaitingView->callBackID();
  if (!cb.empty()) toSucessCallback(cb, int64_t(0));
  __WaitingView_close();
}

void ZPNativeUI::closeWaiting(const ZPMethod&) {
  NSNotificationCenter::defaultCenter().postNotificationName(ZPUICloseWaitingNotificationKey);
}

// An empty command will do because WaitingView_close ignores its argument.
void ZPNativeUI::handlCloseWaiting() { WaitingView_close(ZPMethod{}); }

// Handles a view that goes away by itself rather than through a page's close. The answer goes to
// the sender's own callback id, and the plugin's field is cleared just when the sender is the
// current view.
void ZPNativeUI::hudWasHidden(UIView& sender) {
  auto waiting = dynamic_cast<QLRUIWaitingView*>(&sender);
  if (!waiting) return;
  const std::string cb = waiting->callBackID();
  if (!cb.empty()) toSucessCallback(cb, int64_t(0));
  if (waiting == m_pWaitingView.get()) __WaitingView_close();
}

void ZPNativeUI::__WaitingView_close() {
  // The field is emptied before the view is touched, so code entered again during removal finds no
  // open view. The local pointer keeps the view alive until the end.
  auto view = std::move(m_pWaitingView);
  m_pWaitingView.reset();
  if (!view) return;
  // Clearing the delegate before removal keeps the removal from coming back through hudWasHidden
  // and answering a second time.
  view->setDelegate(nullptr);
  view->removeFromSuperview();
}

void ZPNativeUI::onNeedLayout() {
  auto app = appContext();
  if (!m_pWaitingView || !app) return;
  const CGRect bounds = app->appWindow().contentView()->bounds();
  m_pWaitingView->setFrame(bounds);
  m_pWaitingView->autoLayout(bounds);
}

void registerZPNativeUIWaitingActions(ClassBuilder<ZPNativeUI>& builder) {
  builder.method("WaitingView:", &ZPNativeUI::WaitingView)
      .method("WaitingView_setTitle:", &ZPNativeUI::WaitingView_setTitle)
      .method("WaitingView_close:", &ZPNativeUI::WaitingView_close)
      .method("closeWaiting:", &ZPNativeUI::closeWaiting);
}
