/*
 * Scales page lengths to the screen, with a divisor kept above 0, and drops events unless a
 * subclass overrides `deliverEvent`.
 */
#include "platform/pageengine/WXSDKInstance.h"

#include "platform/ui/UIScreen.h"

void WXSDKInstance::setViewportWidth(double width) {
  if (width > 0) viewportWidth_ = width;
}

double WXSDKInstance::pixelScaleFactor() const {
  return UIScreen::mainScreen().bounds().size.width / viewportWidth_;
}

void WXSDKInstance::deliverEvent(const std::string&, const std::string&, const nlohmann::json&) {}
