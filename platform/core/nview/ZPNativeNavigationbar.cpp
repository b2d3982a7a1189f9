/*
 * Draws a title bar across the top of its parent, with the title centred vertically and the page's
 * own draw items over it. Title, size, colour and height are read from the options on each use, so
 * nothing here has to be refreshed when the options change.
 */
#include "platform/core/nview/ZPNativeNavigationbar.h"

#include "platform/core/nview/ZPNVStyleParsing.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"

using nlohmann::json;

ZPNativeNavigationbar::ZPNativeNavigationbar(std::string viewUUID, json styles, std::string frameID)
    : ZPNativeView(std::move(viewUUID), std::nullopt, std::move(styles)), frameID_(std::move(frameID)) {
  setIdentity("NavigationBar");
}

void ZPNativeNavigationbar::setOptions(json styles) {
  ZPNativeView::setOptions(styles.is_object() ? std::move(styles) : json::object());
}

std::string ZPNativeNavigationbar::titleText() const {
  auto it = options().find("titleText");
  return it != options().end() && it->is_string() ? it->get<std::string>() : std::string();
}

CGRect ZPNativeNavigationbar::frameInBounds(const CGRect& parentBounds) const {
  const double height = zpnv::length(options().value("height", json()), parentBounds.size.height).value_or(44);
  return CGRectMake(0, 0, parentBounds.size.width, height);
}

void ZPNativeNavigationbar::drawRect(CGContext& ctx, CGRect rect) {
  const std::string title = titleText();
  if (!title.empty()) {
    TextStyle style;
    style.alignment = 1;
    style.bold = true;
    style.pointSize = zpnv::length(options().value("titleSize", json()), 17).value_or(17);
    style.color = zpnv::color(options().value("titleColor", json())).value_or(CGColor{0, 0, 0, 1});
    const CGRect b = bounds();
    const double h = TextLayout::measure(title, style, b.size.width).height;
    // Equal space above and below: in a bar 44 high, a text 20 high starts at 12.
    ctx.drawText(title, CGRectMake(0, (b.size.height - h) / 2, b.size.width, h), style);
  }
  // The items come after the title, so they cover it where they overlap.
  ZPNativeView::drawRect(ctx, rect);
}

std::vector<std::string> ZPNativeNavigationbar::accessibilityTitles() const {
  auto titles = ZPNativeView::accessibilityTitles();
  // The title goes ahead of the item texts, matching the drawing order.
  if (!titleText().empty()) titles.insert(titles.begin(), titleText());
  return titles;
}
