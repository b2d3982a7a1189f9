#include "platform/ui/CALayer.h"

#include "platform/ui/UIViewAnimation.h"

void CALayer::removeAllAnimations() { UIViewAnimation::removeAll(this); }

std::vector<std::string> CALayer::animationKeys() const { return UIViewAnimation::keys(this); }
