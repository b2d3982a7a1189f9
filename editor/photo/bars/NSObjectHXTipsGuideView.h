#pragma once
// Any object asks for tips through these (the category on the root object class): the
// record for its class and tips is written with the count, and when the manager says they
// may show now, a new overlay shows them over the view. `className` is the asking object's
// class name. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIGeometry.h"

class HXTipsGuideView;
class UIView;

// The overlay shown, or null when the tips do not show now.
std::shared_ptr<HXTipsGuideView> hx_showInView(const std::string& className, const std::shared_ptr<UIView>& view,
                                               const std::vector<CGRect>& maskRects,
                                               const std::vector<std::string>& tips, uint64_t times = 1);
std::shared_ptr<HXTipsGuideView> hx_showInView(const std::string& className, const std::shared_ptr<UIView>& view,
                                               const std::vector<std::shared_ptr<UIView>>& maskViews,
                                               const std::vector<std::string>& tips, uint64_t times = 1);
