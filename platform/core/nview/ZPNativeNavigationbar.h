#pragma once
// A page's native title bar: a native view across the top of a frame that shows its title
// ("titleText", "titleColor", "titleSize"), background ("backgroundColor") and height
// ("height", default 44), and draws the page's items over that. Made by the app window;
// the frame places it. Main thread only.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/nview/ZPNativeView.h"

class ZPNativeNavigationbar : public ZPNativeView {
 public:
  ZPNativeNavigationbar(std::string viewUUID, nlohmann::json styles, std::string frameID);

  // The frame it belongs to.
  const std::string& frameID() const { return frameID_; }
  // A non-object clears the styles.
  void setOptions(nlohmann::json styles) override;
  std::string titleText() const;
  // Across the top: the whole width, "height" high (default 44).
  CGRect frameInBounds(const CGRect& parentBounds) const override;

  void drawRect(CGContext& ctx, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override;

 private:
  const std::string frameID_;
};
