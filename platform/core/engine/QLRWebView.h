#pragma once
// The stand-in web view: the view a page is shown in, inside its window's view. It paints
// the page as this headless core can: white, or the background the window's style sheets
// give the page's body, and the text of text content loaded into the window. Main thread
// only; the page's web engine owns it.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"

class QLRWebView : public UIView {
 public:
  explicit QLRWebView(const CGRect& frame);

  // The body's background; white when none is given.
  const std::optional<UIColor>& pageBackground() const { return pageBackground_; }
  void setPageBackground(std::optional<UIColor> color);
  // Text the page shows from its top; empty for none.
  const std::string& pageText() const { return pageText_; }
  void setPageText(std::string text);

  // Until someone gives it another frame, the web view fills its window's view: called
  // whenever the web view is asked for, it takes the window's bounds.
  void followWindow();

  void drawRect(CGContext& context, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override;

 private:
  CGRect followedFrame_;  // the frame it last took from its window
  std::optional<UIColor> pageBackground_;
  std::string pageText_;
};

// A window's view: as it is laid out, the web views in it that follow their window take its
// bounds again, so a page shown after it was loaded fills its window. Main thread only.
class QLRWebViewWindowView : public UIView {
 public:
  using UIView::UIView;
  void layoutSubviews() override;
};

// The background a style sheet gives the page's body (rules for "body" or "html", the last
// "background" or "background-color" colour wins); empty when it gives none.
std::optional<UIColor> QLRWebViewBodyBackground(const std::string& styleSheet);

// What an HTML document shows in this stand-in: its text (tags, scripts and style elements
// left out, the common entities decoded, white space collapsed) and its style elements' sheets;
// its title; and the classic scripts it runs, in document order.
struct QLRWebViewHTMLContent {
  struct Script {
    std::string source;              // an inline script's text
    std::optional<std::string> src;  // a script file's page path, as written
  };
  std::string text;
  std::string styleSheet;
  std::optional<std::string> title;
  std::vector<Script> scripts;
};
QLRWebViewHTMLContent QLRWebViewContentOfHTML(const std::string& html);
