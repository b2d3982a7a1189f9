#pragma once
// The UI layer's stack of current drawing contexts: UIKit drawing (UIImage::drawInRect)
// goes to the top one. Pushed contexts are borrowed, not owned: pop before they go. Main
// thread only.
class CGContext;

void UIGraphicsPushContext(CGContext& context);
void UIGraphicsPopContext();
// Null when no context is pushed.
CGContext* UIGraphicsGetCurrentContext();
