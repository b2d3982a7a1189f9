/*
 * Paints a page as a background colour and a block of text, and pulls such content out of HTML and
 * CSS by scanning the text, without building a document tree. The HTML scan gathers text, title,
 * scripts and style sheets; the sheet scan turns a sheet into one colour of the kind
 * setPageBackground takes. Input that breaks off in the middle ends a scan early or runs to the
 * end of the text, and is not reported as an error. The view also follows its window's size until
 * its frame is changed from elsewhere.
 */
#include "platform/core/engine/QLRWebView.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/NSStringCase.h"
#include "platform/graphics/CGContext.h"

// Remembers the frame as the base view reports it, not the parameter, so that the first comparison
// in followWindow matches.
QLRWebView::QLRWebView(const CGRect& frame) : UIView(frame), followedFrame_(this->frame()) {
  setBackgroundColor(UIColor::whiteColor());
}

void QLRWebView::followWindow() {
  auto window = superview();
  // A frame that differs from the last one followed was set by someone else, and the view then
  // leaves it alone. After following 300 by 600, a change to 300 by 400 stops the following.
  if (!window || frame() != followedFrame_) return;
  setFrame(window->bounds());
  // Read back after setting, so that the next comparison is with what the view really holds.
  followedFrame_ = frame();
}

void QLRWebViewWindowView::layoutSubviews() {
  for (const auto& view : subviews())
    if (auto web = std::dynamic_pointer_cast<QLRWebView>(view)) web->followWindow();
}

void QLRWebView::setPageBackground(std::optional<UIColor> color) {
  // An unchanged colour asks for no redraw; setPageText does the same for its text.
  if (color == pageBackground_) return;
  pageBackground_ = color;
  setNeedsDisplay();
}

void QLRWebView::setPageText(std::string text) {
  if (text == pageText_) return;
  pageText_ = std::move(text);
  setNeedsDisplay();
}

void QLRWebView::drawRect(CGContext& context, CGRect) {
  if (pageBackground_) {
    const auto& c = *pageBackground_;
    context.fillRect(bounds(), CGColor{c.red, c.green, c.blue, c.alpha});
  }
  if (pageText_.empty()) return;
  TextStyle style;
  style.numberOfLines = 0;
  style.lineBreakMode = 0;
  const CGRect b = bounds();
  // The text is inset by 8 on each side, so a view 320 wide gives it 304. The clamp keeps the size
  // from going negative in a view narrower or lower than 16.
  context.drawText(pageText_, CGRectMake(b.origin.x + 8, b.origin.y + 8, std::max(0.0, b.size.width - 16),
                                         std::max(0.0, b.size.height - 16)), style);
}

std::vector<std::string> QLRWebView::accessibilityTitles() const {
  if (pageText_.empty()) return {};
  return {pageText_};
}

namespace {
std::string trimmed(const std::string& s) { return stringByTrimmingCharactersInSet(s, " \t\r\n\f"); }

std::string withoutComments(const std::string& css) {
  std::string out;
  for (size_t i = 0; i < css.size();) {
    if (css.compare(i, 2, "/*") == 0) {
      const auto end = css.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = end + 2;
    } else {
      out += css[i++];
    }
  }
  return out;
}

// Compares whole selectors, so "h1, Body" matches but "body.dark" and "body p" do not.
bool namesBody(const std::string& selectors) {
  size_t start = 0;
  // Without a further comma, `start` ends at size + 1, which stops the loop. The equal case is an
  // empty last piece, which matches nothing.
  while (start <= selectors.size()) {
    auto comma = selectors.find(',', start);
    if (comma == std::string::npos) comma = selectors.size();
    const auto one = lowercaseString(trimmed(selectors.substr(start, comma - start)));
    if (one == "body" || one == "html") return true;
    start = comma + 1;
  }
  return false;
}

// The colour of a "background" shorthand: the whole value, else the first word that is one
// (words split at spaces outside parentheses).
std::optional<UIColor> colourIn(const std::string& value) {
  if (auto whole = UIColor::colorWithCSS(value)) return whole;
  std::string word;
  int depth = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    // A space is imagined after the end so that the last word is tried too.
    const char c = i < value.size() ? value[i] : ' ';
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // In "url(a b.png) #fff" the space inside the parentheses does not split, so the words tried
    // are "url(a b.png)" and "#fff".
    if (depth <= 0 && std::isspace(static_cast<unsigned char>(c))) {
      if (auto colour = UIColor::colorWithCSS(word)) return colour;
      word.clear();
    } else {
      word += c;
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<UIColor> QLRWebViewBodyBackground(const std::string& styleSheet) {
  const std::string css = withoutComments(styleSheet);
  std::optional<UIColor> found;
  size_t at = 0;
  while (true) {
    const auto open = css.find('{', at);
    if (open == std::string::npos) break;
    const auto close = css.find('}', open);
    if (close == std::string::npos) break;
    // The selectors are all the text between the previous closing brace and this opening one.
    const std::string selectors = css.substr(at, open - at);
    if (namesBody(selectors)) {
      const std::string block = css.substr(open + 1, close - open - 1);
      size_t start = 0;
      while (start < block.size()) {
        auto semi = block.find(';', start);
        // The last declaration in a block needs no semicolon.
        if (semi == std::string::npos) semi = block.size();
        const std::string declaration = block.substr(start, semi - start);
        const auto colon = declaration.find(':');
        if (colon != std::string::npos) {
          const auto name = lowercaseString(trimmed(declaration.substr(0, colon)));
          auto value = trimmed(declaration.substr(colon + 1));
          // The mark is cut off so that the colour can be read. It gives no precedence: the last
          // colour found wins.
          if (auto bang = value.find("!important"); bang != std::string::npos) value = trimmed(value.substr(0, bang));
          // A value without a colour, such as an image alone, leaves an earlier colour in place.
          if (name == "background" || name == "background-color")
            if (auto colour = colourIn(value)) found = colour;
        }
        start = semi + 1;
      }
    }
    at = close + 1;
  }
  return found;
}

namespace {
// The position just past the element's closing tag (`name` lower case), or npos.
size_t skipElement(const std::string& lower, size_t from, const std::string& name) {
  const auto close = lower.find("</" + name, from);
  if (close == std::string::npos) return std::string::npos;
  const auto end = lower.find('>', close);
  return end == std::string::npos ? std::string::npos : end + 1;
}

std::string decodedEntities(const std::string& text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
  std::string out;
  // Each entity is decoded once, from left to right, so "&amp;lt;" becomes "&lt;" and not "<".
  // Unknown entities stay as written.
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&')
      for (const auto& [entity, with] : kEntities)
        if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          out += with;
          i += std::char_traits<char>::length(entity);
          matched = true;
          break;
        }
    if (!matched) out += text[i++];
  }
  return out;
}

// The value of attribute `name` (lower case) in a start tag, quoted or not.
std::optional<std::string> attributeIn(const std::string& tag, const std::string& lowerTag, const std::string& name) {
  for (size_t at = lowerTag.find(name); at != std::string::npos; at = lowerTag.find(name, at + 1)) {
    // The name must follow white space, so looking for "src" passes over "data-src" and tries the
    // next hit. A name without an equals sign is passed over as well.
    const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lowerTag[at - 1]));
    size_t i = at + name.size();
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (!starts || i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      // A quote that never closes takes the rest of the tag as the value.
      const auto end = tag.find(tag[i], i + 1);
      return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    size_t end = i;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
    return tag.substr(i, end - i);
  }
  return std::nullopt;
}

// Only classic script runs; data blocks, templates and modules do not.
bool runsAsScript(const std::optional<std::string>& type) {
  if (!type) return true;
  const std::string t = lowercaseString(trimmed(*type));
  return t.empty() || t == "text/javascript" || t == "application/javascript";
}

std::string collapsedSpace(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      // A space is only noted here and written before the next visible character, so leading and
      // trailing white space vanish: "  a   b " gives "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}
}  // namespace

QLRWebViewHTMLContent QLRWebViewContentOfHTML(const std::string& html) {
  QLRWebViewHTMLContent out;
  // Positions found in the lower-case copy are used in the original, so lowercasing must keep the
  // byte length.
  const std::string lower = lowercaseString(html);
  std::string text;
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      text += html[i++];
      continue;
    }
    // Checked before tags, because a comment may contain ">". One that never closes hides the rest
    // of the document.
    if (html.compare(i, 4, "<!--") == 0) {
      const auto end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    const auto tagEnd = html.find('>', i);
    // A "<" with no ">" after it ends the scan, and what follows is left out.
    if (tagEnd == std::string::npos) break;
    const bool style = lower.compare(i, 6, "<style") == 0, script = lower.compare(i, 7, "<script") == 0;
    const bool title = lower.compare(i, 7, "<title>") == 0 || lower.compare(i, 7, "<title ") == 0;
    if (style || script || title) {
      const auto end = skipElement(lower, tagEnd + 1, style ? "style" : script ? "script" : "title");
      // Steps back from the end of the closing tag to its start. In "<title>Hi</title>" the end is
      // 17 and the last "</" is at 9, so the content is positions 7 and 8. Without a closing tag,
      // the content runs to the end of the document.
      const auto contentEnd = end == std::string::npos ? html.size() : lower.rfind("</", end - 1);
      if (style) out.styleSheet += html.substr(tagEnd + 1, contentEnd - tagEnd - 1) + "\n";
      // The first title wins; later ones are skipped without joining the text.
      if (title && !out.title) out.title = collapsedSpace(decodedEntities(html.substr(tagEnd + 1, contentEnd - tagEnd - 1)));
      const std::string tag = html.substr(i, tagEnd - i), lowerTag = lower.substr(i, tagEnd - i);
      if (script && runsAsScript(attributeIn(tag, lowerTag, "type"))) {
        // A script with a src drops its inline text, and its source stays empty.
        if (auto src = attributeIn(tag, lowerTag, "src")) out.scripts.push_back({"", decodedEntities(*src)});
        else out.scripts.push_back({html.substr(tagEnd + 1, contentEnd - tagEnd - 1), std::nullopt});
      }
      i = end == std::string::npos ? html.size() : end;
      continue;
    }
    text += ' ';  // a tag separates words
    i = tagEnd + 1;
  }
  // Entities are decoded after the tags are gone, so "&lt;b&gt;" shows as "<b>" instead of being
  // taken for a tag.
  out.text = collapsedSpace(decodedEntities(text));
  return out;
}
