// The full-screen image preview and its kept long-press answers.
#include "plugins/core/ui/ZPNativeUI.h"

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/QLRNViewStringConstants.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/ui/ZPNativeUIParams.h"

using namespace native_ui;

namespace {
// "indicator": "none" 0, "number" 2, anything else (or nothing) the dots, 1.
int64_t indicatorValue(const json& options) {
  auto text = textIn(options, "indicator");
  if (text == "none") return ZPNativeImageSliderView::kIndicatorNone;
  if (text == "number") return ZPNativeImageSliderView::kIndicatorNumber;
  return ZPNativeImageSliderView::kIndicatorDefault;
}
}  // namespace

// Slot 1: [images (a text or an array of texts), options, long-press callback id].
void ZPNativeUI::previewImage(const ZPMethod& command) {
  const auto& params = command.getArgumentAtIndex(1);
  const json& images = Helper::at(params, 0);
  const json& optionSlot = Helper::at(params, 1);
  const json options = optionSlot.is_object() ? optionSlot : json::object();
  const json& callback = Helper::at(params, 2);
  if (!callback.is_null()) {
    const std::string cb = Helper::getStringValue(callback, "");
    if (!cb.empty()) m_previewImgDic[command.htmlID] = cb;
  }

  json list = json::array();
  if (images.is_string()) list.push_back({{"src", images}});
  else if (images.is_array())
    for (const auto& src : images) list.push_back({{"src", src}});

  auto app = appContext();
  // Nothing to show: no empty black screen over the app.
  if (!app || list.empty()) return;
  auto frame = JSFrameContext();
  auto slider = ZPNativeImageSliderView::initWithOptions({
      {"loop", Helper::getBoolValueInDict(options, "loop", false)},
      {"fullscreen", true},
      {g_qlr_string_baseURL, frame ? frame->baseURL() : std::string()},
      {"images", list},
      {"current", Helper::getIntValueInDict(options, "current", 0)},
      {"indicator", indicatorValue(options)},
  });
  // Sources that are not texts give no image; none left is as an empty list.
  if (slider->numberOfImages() == 0) return;
  imageSliderView_ = slider;
  auto self = selfAs<ZPNativeUI>();
  slider->setDelegate(std::static_pointer_cast<VNSlidrImageItemDelegate>(self));
  slider->setContext(self);
  slider->setPathContext(app);
  slider->setBelongTo(2);
  std::optional<UIColor> background;
  if (auto css = textIn(options, g_qlr_string_background)) background = UIColor::colorWithCSS(*css);
  slider->setSliderBgColor(background.value_or(UIColor::blackColor()));
  slider->setIsPreviewImage(true);
  slider->setItemsCanZooming(true);
  // The app window's view is on screen only inside a container; else the preview goes over
  // the key window, as toasts do.
  auto parent = app->appWindow().contentView();
  if (!parent->window()) parent = overlayParent();
  slider->setFrame(parent->bounds());
  parent->addSubview(slider);
}

void ZPNativeUI::closePreviewImage(const ZPMethod&) {
  if (auto slider = imageSliderView_.lock()) slider->exitBroswerMode();
}

void ZPNativeUI::longPressForIndex(int64_t index, const std::string& url, const std::string& path) {
  // Filed under the page's id; a plugin object serves one page.
  if (m_previewImgDic.empty()) return;
  const std::string cb = m_previewImgDic.begin()->second;
  toSucessCallback(cb, json{{"index", index}, {"url", url}, {"path", path}}, true);
}

void registerZPNativeUIPreviewActions(ClassBuilder<ZPNativeUI>& builder) {
  builder.method("previewImage:", &ZPNativeUI::previewImage)
      .method("closePreviewImage:", &ZPNativeUI::closePreviewImage);
}
