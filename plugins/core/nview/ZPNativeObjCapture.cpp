#include "plugins/core/nview/ZPNativeObjCapture.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/UIImageScreenshot.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

std::shared_ptr<UIImage> ZPNativeObjCapture::captureFrame(QLRCoreAppFrame& frame, const nlohmann::json& options) {
  auto view = frame.view();
  if (!view) return nullptr;
  // The page's content fills the window's view; the screenshot takes its rectangle where the
  // window's frame is, so a clip (in the content's points) moves by the frame's origin.
  const CGRect window = view->frame();
  const CGRect content = CGRectMake(0, 0, window.size.width, window.size.height);
  CGRect area = CGRectMake(window.origin.x, window.origin.y + content.origin.y, window.size.width,
                           window.size.height - content.origin.y);
  const auto& clip = ZPPluginParamHelper::member(options, "clip");
  if (!clip.is_null()) {
    bool error = true;
    const CGRect rect = ZPPluginParamHelper::getValueFromJSRect(clip, content.size, &error);
    if (!error)
      area = CGRectMake(window.origin.x + rect.origin.x, window.origin.y + content.origin.y + rect.origin.y,
                        rect.size.width, rect.size.height);
  }
  return screenshot(frame, area);
}

bool ZPNativeObjCapture::isPureWhite(const UIImage& image) { return checkImageIsPureWhite(image); }
