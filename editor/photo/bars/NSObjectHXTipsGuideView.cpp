/*
 * Turns a request for tips into a guide overlay: the manager's record is written first, the
 * manager is then asked whether these tips may show, and a new overlay is made only on a yes. The
 * form taking views measures them into rectangles and joins the same path.
 */
#include "editor/photo/bars/NSObjectHXTipsGuideView.h"

#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/bars/HXTipsGuideView.h"

std::shared_ptr<HXTipsGuideView> hx_showInView(const std::string& className, const std::shared_ptr<UIView>& view,
                                               const std::vector<CGRect>& maskRects,
                                               const std::vector<std::string>& tips, uint64_t times) {
  auto& manager = HXTipsGuideManager::manager();
  manager.writeClass(className, maskRects, tips, times);
  // Asked after writeClass, so the answer comes from a manager that already has this call's count.
  if (!manager.isValidWithClass(className, maskRects, tips)) return nullptr;
  auto overlay = HXTipsGuideView::create();
  overlay->showInView(view, maskRects, tips);
  return overlay;
}

std::shared_ptr<HXTipsGuideView> hx_showInView(const std::string& className, const std::shared_ptr<UIView>& view,
                                               const std::vector<std::shared_ptr<UIView>>& maskViews,
                                               const std::vector<std::string>& tips, uint64_t times) {
  std::vector<CGRect> rects;
  for (const auto& v : maskViews)
    if (v) rects.push_back(HXTipsGuideMaskRectOfView(*v));
  return hx_showInView(className, view, rects, tips, times);
}
