/*
 * Keeps a list of pictures, rects, texts and input controls that a page puts on a native view, and
 * paints them in list order. Positions stay in the page's notation and are resolved against the
 * current bounds at each draw or layout, so a resize needs no change to the items. Inputs are real
 * subviews inside a content view made on first use; the list and the view tree must therefore
 * change together. Option changes set the frame and the look, and touches are turned into events
 * for the listeners registered by web pages.
 */
#include "platform/core/nview/ZPNativeView.h"

#include <algorithm>

#include "platform/core/nview/ZPNVInputControl.h"
#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/core/nview/ZPNVStyleParsing.h"
#include "platform/core/nview/ZPNativeViewContext.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITouch.h"

using nlohmann::json;

// `kind` decides which of the other fields count. Colours and text styles are kept as given and
// parsed only when the item is drawn.
struct ZPNativeView::Item {
  enum class Kind { Image, Rect, Text, RichText, Input } kind = Kind::Rect;
  std::optional<std::string> id;
  json position;  // the item's rect in the page's notation
  // pictures
  json sprite;
  // Null while a file is still being decoded or when that failed; drawing skips the item then.
  std::shared_ptr<UIImage> image;
  // rects
  json fill;
  // texts
  std::string text;
  json textStyles;
  // inputs
  std::shared_ptr<ZPNVInputControl> input;
};

namespace {
// The result refers into `dict` or to a shared null, so `dict` must outlive it. A missing key and
// a non-object look the same to the caller.
const json& member(const json& dict, const char* key) {
  static const json none;
  if (!dict.is_object()) return none;
  auto it = dict.find(key);
  return it == dict.end() ? none : *it;
}

// One axis: the start and the length from start / length / end against `reference`.
void axis(const json& dict, const char* startKey, const char* lengthKey, const char* endKey, double reference,
          double& start, double& size) {
  auto s = zpnv::length(member(dict, startKey), reference);
  auto l = zpnv::length(member(dict, lengthKey), reference);
  auto e = zpnv::length(member(dict, endKey), reference);
  // An explicit length wins over the end. Against 100, start 10 and end 20 give a size of 70,
  // while start 10, length 30 and end 20 give 30.
  if (l) size = *l;
  else if (s && e) size = reference - *s - *e;
  else size = reference - (s ? *s : 0) - (e ? *e : 0);
  // The start wins when both ends are given. With only length 30 and end 20 against 100, the start
  // is 50.
  if (s) start = *s;
  else if (e) start = reference - *e - size;
  else start = 0;
  // Clamped after the start is worked out, which may need the negative size: end 120 against 100
  // gives size -20 and start 0, then size 0.
  if (size < 0) size = 0;
}
}  // namespace

ZPNativeView::ZPNativeView(std::string viewUUID, std::optional<std::string> viewName, json styles)
    : viewUUID_(std::move(viewUUID)) {
  setViewUUID(viewUUID_);
  setViewName(std::move(viewName));
  // An override in a subclass doesn't run during construction, so the styles take this class's
  // path even for a subclass.
  ZPNativeView::setOptions(std::move(styles));
}

ZPNativeView::~ZPNativeView() = default;

void ZPNativeView::setOptions(json styles) {
  QLRNView::setOptions(styles.is_object() ? std::move(styles) : json::object());
  applyAppearance();
}

void ZPNativeView::layoutInBounds(const CGRect& bounds) {
  CGRect placed = frameInBounds(bounds);
  // `frameInBounds` looks at the size only, so the origin is added here: a top of 10 in bounds
  // that start at y 64 gives y 74.
  placed.origin.x += bounds.origin.x, placed.origin.y += bounds.origin.y;
  setFrame(placed);
}

void ZPNativeView::setImageSlider(std::shared_ptr<ZPNativeImageSliderView> slider) {
  // The old slider has to leave the view tree before its pointer is replaced. Passing null just
  // removes it.
  if (imageSlider_) imageSlider_->removeFromSuperview();
  imageSlider_ = std::move(slider);
  if (!imageSlider_) return;
  imageSlider_->setFrame(bounds());
  addSubview(imageSlider_);
}

void ZPNativeView::applyAppearance() {
  if (auto c = zpnv::color(member(options(), "backgroundColor")))
    setBackgroundColor(UIColor{c->red, c->green, c->blue, c->alpha});
  else
    setBackgroundColor(std::nullopt);
  const auto& opacity = member(options(), "opacity");
  // Without a numeric opacity the alpha stays as it was, whereas a missing colour removes the
  // background.
  if (opacity.is_number()) setAlpha(std::clamp(opacity.get<double>(), 0.0, 1.0));
  setNeedsDisplay();
}

CGRect ZPNativeView::rectFromJS(const json& rect, CGSize reference) {
  CGRect r = CGRectMake(0, 0, reference.width, reference.height);
  // Anything but an object means the whole reference area, so an item without a position fills the
  // view and a picture without a clip rect is shown whole.
  if (!rect.is_object()) return r;
  axis(rect, "left", "width", "right", reference.width, r.origin.x, r.size.width);
  axis(rect, "top", "height", "bottom", reference.height, r.origin.y, r.size.height);
  return r;
}

CGRect ZPNativeView::frameInBounds(const CGRect& parentBounds) const {
  return rectFromJS(options(), parentBounds.size);
}

void ZPNativeView::layoutInSuperview() {
  // Without a superview there is nothing to resolve against, and the frame stays.
  if (auto parent = superview()) setFrame(frameInBounds(parent->bounds()));
}

std::shared_ptr<UIView> ZPNativeView::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<UIView>(bounds());
    addSubview(contentView_);
  }
  return contentView_;
}

void ZPNativeView::layoutSubviews() {
  if (imageSlider_) imageSlider_->setFrame(bounds());
  if (!contentView_) return;
  contentView_->setFrame(bounds());
  // Inputs are subviews with frames of their own, so unlike the drawn items they must be placed
  // again when the bounds change.
  for (const auto& item : items_)
    if (item->input) item->input->layoutInBounds(contentView_->bounds());
}

// ---- draw items ----

void ZPNativeView::putItem(std::shared_ptr<Item> item) {
  // An item with a known id takes the old one's slot and so keeps its place in the drawing order.
  // Items without an id never match and are appended.
  auto same = item->id ? std::find_if(items_.begin(), items_.end(), [&](const auto& old) { return old->id == item->id; })
                       : items_.end();
  if (same != items_.end()) {
    // Dropping the item doesn't detach its control, which the content view still holds.
    if ((*same)->input) (*same)->input->removeFromSuperview();
    *same = std::move(item);
  } else {
    items_.push_back(std::move(item));
  }
  setNeedsDisplay();
}

void ZPNativeView::drawImage(const std::string& path, const json& clipRect, const json& inRect,
                             const std::optional<std::string>& DrawID) {
  // The item enters the list before its picture is there, so the order of calls, not the decoding
  // time, decides what covers what. The weak pointer lets a cleared or replaced item drop its late
  // picture.
  std::weak_ptr<Item> weakItem = putImageItem(nullptr, clipRect, inRect, DrawID);
  if (path.empty()) return;
  // Decoding reads the file: off the main thread; the picture shows when it arrives.
  auto weakSelf = weakAs<ZPNativeView>();
  DispatchQueue::global()->async([weakSelf, weakItem, path] {
    auto image = UIImage::imageWithContentsOfFile(path);
    if (!image) return;
    // Items and view are touched on the main thread only, so the decoded picture is handed back
    // there.
    DispatchQueue::main()->async([weakSelf, weakItem, image] {
      auto self = weakSelf.lock();
      auto target = weakItem.lock();
      if (!self || !target) return;
      target->image = image;
      self->setNeedsDisplay();
    });
  });
}

void ZPNativeView::drawImage(const std::shared_ptr<UIImage>& image, const json& clipRect, const json& inRect,
                             const std::optional<std::string>& DrawID) {
  putImageItem(image, clipRect, inRect, DrawID);
}

std::shared_ptr<ZPNativeView::Item> ZPNativeView::putImageItem(const std::shared_ptr<UIImage>& image,
                                                               const json& clipRect, const json& inRect,
                                                               const std::optional<std::string>& DrawID) {
  auto item = std::make_shared<Item>();
  item->kind = Item::Kind::Image;
  item->id = DrawID;
  item->sprite = clipRect;
  item->position = inRect;
  item->image = image;
  putItem(item);
  return item;
}

void ZPNativeView::drawRect(const json& rect, const json& fillColor, const std::optional<std::string>& DrawID) {
  auto item = std::make_shared<Item>();
  item->kind = Item::Kind::Rect;
  item->id = DrawID;
  item->position = rect;
  item->fill = fillColor;
  putItem(std::move(item));
}

void ZPNativeView::drawText(const std::string& text, bool isRichText, const json& inRect, const json& textStyles,
                            const std::optional<std::string>& DrawID) {
  auto item = std::make_shared<Item>();
  item->kind = isRichText ? Item::Kind::RichText : Item::Kind::Text;
  item->id = DrawID;
  item->position = inRect;
  item->text = text;
  item->textStyles = textStyles;
  putItem(std::move(item));
}

void ZPNativeView::newInputControl(const json& position, const json& style,
                                   const std::optional<std::string>& controlID) {
  auto item = std::make_shared<Item>();
  item->kind = Item::Kind::Input;
  item->id = controlID;
  item->position = position;
  item->input = std::make_shared<ZPNVInputControl>(controlID, position, style);
  item->input->setOwner(selfAs<ZPNativeView>());
  auto holder = contentView();
  holder->addSubview(item->input);
  // Placed at once, so the control has its frame without waiting for the next layout pass.
  item->input->layoutInBounds(holder->bounds());
  putItem(std::move(item));
}

void ZPNativeView::clearRect(const json& rect, const std::optional<std::string>& DrawID) {
  const CGRect area = rectFromJS(rect, bounds().size);
  const CGSize size = bounds().size;
  auto cleared = [&](const std::shared_ptr<Item>& item) {
    // An id alone decides and the rect is ignored. Without one, an item goes only if it lies
    // wholly inside the area: with an area 100 wide, an item at 90 that is 20 wide stays.
    if (DrawID) return item->id == DrawID;
    return CGRectContainsRect(area, rectFromJS(item->position, size));
  };
  // Controls are detached while the list still holds them; the erase below would lose the way to
  // them.
  for (const auto& item : items_)
    if (item->input && cleared(item)) item->input->removeFromSuperview();
  items_.erase(std::remove_if(items_.begin(), items_.end(), cleared), items_.end());
  setNeedsDisplay();
}

void ZPNativeView::resetDraw() {
  for (const auto& item : items_)
    if (item->input) item->input->removeFromSuperview();
  // The items are set aside for `restore`, replacing any set saved earlier, so only the latest
  // reset can be undone.
  resetItems_ = std::move(items_);
  items_.clear();
  setNeedsDisplay();
}

void ZPNativeView::restore() {
  if (resetItems_.empty()) return;
  // Saved items go after those added since the reset and are therefore drawn over them. Their
  // controls were detached, so they are attached again and placed against the present bounds.
  for (auto& item : resetItems_) {
    if (item->input) {
      contentView()->addSubview(item->input);
      item->input->layoutInBounds(contentView()->bounds());
    }
    items_.push_back(std::move(item));
  }
  resetItems_.clear();
  setNeedsDisplay();
}

std::shared_ptr<ZPNVInputControl> ZPNativeView::inputControlById(const std::string& controlID) const {
  for (const auto& item : items_)
    if (item->input && item->id == controlID) return item->input;
  return nullptr;
}

json ZPNativeView::TEST_items() const {
  // Indexed by the value of `Kind`, so the names must keep the order of that enum.
  static const char* names[] = {"img", "rect", "text", "richtext", "input"};
  json list = json::array();
  for (const auto& item : items_) {
    CGRect r = rectFromJS(item->position, bounds().size);
    list.push_back({{"kind", names[int(item->kind)]},
                    {"id", item->id ? json(*item->id) : json()},
                    {"rect", {r.origin.x, r.origin.y, r.size.width, r.size.height}}});
  }
  return list;
}

// ---- drawing ----

void ZPNativeView::drawRect(CGContext& ctx, CGRect) {
  const CGSize size = bounds().size;
  // List order is drawing order: a later item covers an earlier one.
  for (const auto& item : items_) {
    const CGRect rect = rectFromJS(item->position, size);
    switch (item->kind) {
      case Item::Kind::Image: {
        if (!item->image) break;
        auto pixels = item->image->uprightCGImage();
        if (!pixels) break;
        const CGSize imageSize = item->image->size();
        const CGRect part = rectFromJS(item->sprite, imageSize);
        // Also keeps the divisions below from dividing by zero.
        if (part.size.width <= 0 || part.size.height <= 0) break;
        // Show `part` of the picture in `rect`: stretch the whole so the part lands there.
        const double sx = rect.size.width / part.size.width, sy = rect.size.height / part.size.height;
        ctx.saveGState();
        ctx.clipToRect(rect);
        // Take a picture 100 wide, a part from 50 with width 50, and a rect at 10 with width 100.
        // The scale is 2, so the whole picture is drawn 200 wide from -90, its right half lands on
        // 10 to 110, and the clip cuts off the rest.
        ctx.drawImage(*pixels, CGRectMake(rect.origin.x - part.origin.x * sx, rect.origin.y - part.origin.y * sy,
                                          imageSize.width * sx, imageSize.height * sy));
        ctx.restoreGState();
        break;
      }
      case Item::Kind::Rect: {
        const json& fill = item->fill;
        // The fill is either a colour by itself or an object with "color", "radius" and border
        // settings.
        std::optional<CGColor> color = fill.is_object() ? zpnv::color(member(fill, "color")) : zpnv::color(fill);
        // A plain fill that gives no colour becomes opaque white. An object without a colour gets
        // no fill, which allows a rect with only a border.
        if (!fill.is_object() && !color) color = CGColor{1, 1, 1, 1};
        const double radius = zpnv::length(member(fill, "radius"), 0).value_or(0);
        if (color) ctx.fillRect(rect, *color, radius);
        const double border = zpnv::length(member(fill, "borderWidth"), 0).value_or(0);
        if (auto borderColor = zpnv::color(member(fill, "borderColor")); borderColor && border > 0)
          ctx.strokeRect(rect, *borderColor, border, radius);
        break;
      }
      case Item::Kind::Text:
      case Item::Kind::RichText: {
        auto look = zpnv::textLook(item->textStyles);
        std::string text = item->text;
        if (item->kind == Item::Kind::RichText) {
          text = zpnv::richTextMarkup(text);
          look.style.markup = true;
        } else if (!look.decoration.empty()) {
          const char* attr = look.decoration == "underline" ? "underline=\"single\"" : "strikethrough=\"true\"";
          // The decoration needs markup, so the page's text is escaped first; otherwise a "<" in
          // it would be read as a tag.
          text = std::string("<span ") + attr + ">" + zpnv::escapeMarkup(text) + "</span>";
          look.style.markup = true;
        }
        if (text.empty()) break;
        const CGSize needed = TextLayout::measure(text, look.style, rect.size.width);
        CGRect place = rect;
        // A text 40 high in a rect 100 high moves down by 30 for 1 and by 60 for 2. For a text 140
        // high the first shift is -20, and the clip cuts it at both ends.
        if (look.verticalAlign == 1) place.origin.y += (rect.size.height - needed.height) / 2;
        else if (look.verticalAlign == 2) place.origin.y += rect.size.height - needed.height;
        ctx.saveGState();
        ctx.clipToRect(rect);
        // The box is at least as high as the text, so the clip rather than the layout cuts a text
        // that is too tall.
        ctx.drawText(text, CGRectMake(place.origin.x, place.origin.y, rect.size.width,
                                      std::max(needed.height, rect.size.height)),
                     look.style);
        ctx.restoreGState();
        break;
      }
      case Item::Kind::Input:
        break;  // a subview in the content view
    }
  }
}

std::vector<std::string> ZPNativeView::accessibilityTitles() const {
  std::vector<std::string> titles;
  for (const auto& item : items_) {
    if (item->kind == Item::Kind::Text) titles.push_back(item->text);
    if (item->kind == Item::Kind::RichText) {
      std::string plain;
      // Called for its second result, the text without tags; the markup itself is not used.
      zpnv::richTextMarkup(item->text, &plain);
      titles.push_back(plain);
    }
  }
  return titles;
}

// ---- animation ----

void ZPNativeView::animationWithOptins(const json& options, std::function<void()> withComplete) {
  double duration = 0.3;
  // Given in milliseconds: 500 becomes 0.5 seconds. A negative or unreadable value keeps the
  // default.
  if (auto ms = zpnv::length(member(options, "duration"), 0); ms && *ms >= 0) duration = *ms / 1000;
  const std::string type = member(options, "type").is_string() ? member(options, "type").get<std::string>() : "";
  const json& styles = member(options, "styles");
  auto self = selfAs<ZPNativeView>();
  if (styles.is_object()) {
    json merged = this->options();
    for (const auto& [key, value] : styles.items()) merged[key] = value;
    // Goes past this class's `setOptions`, which would apply a new opacity at once instead of
    // letting the animation reach it.
    QLRNView::setOptions(std::move(merged));
  }
  auto parent = superview();
  // Read after the merge, so a position in the new styles is where the animation ends.
  const CGRect rest = parent ? frameInBounds(parent->bounds()) : frame();
  const double width = parent ? parent->bounds().size.width : rest.size.width;
  CGRect away = rest;
  // One parent width to the right: in a parent 375 wide, a view at x 0 goes to 375, just outside
  // the edge.
  away.origin.x += width;
  // The starting state has to be set before the animation begins, as the block below sets only the
  // end state.
  if (type == "fade-in") setAlpha(0);
  if (type == "slide-in-right") setFrame(away);
  // "fade-out" ends at 0 whatever the styles say; next comes an opacity from the styles, then 1
  // for "fade-in", and otherwise the alpha stays.
  const double alphaTo = type == "fade-out" ? 0 : (styles.is_object() && member(styles, "opacity").is_number())
                                                      ? std::clamp(member(styles, "opacity").get<double>(), 0.0, 1.0)
                                                      : (type == "fade-in" ? 1 : alpha());
  UIView::animateWithDuration(
      duration,
      [self, rest, away, type, alphaTo] {
        self->setFrame(type == "slide-out-right" ? away : rest);
        self->setAlpha(alphaTo);
      },
      [complete = std::move(withComplete)](bool) {
        // Runs whether or not the animation finished, and an empty callback is allowed.
        if (complete) complete();
      });
}

void ZPNativeView::updateFromHtml(const json& options) {
  if (!options.is_object()) return;
  json merged = this->options();
  // Only these four keys are taken over. Colour and opacity are left alone, since the merged
  // options don't pass through `applyAppearance`.
  for (const char* key : {"top", "left", "width", "height"})
    if (options.contains(key)) merged[key] = options[key];
  QLRNView::setOptions(std::move(merged));
  layoutInSuperview();
}

// ---- events ----

void ZPNativeView::addEvent(const std::string& event, const std::string& listener, const std::string& inWebview) {
  // Duplicates are not filtered: a listener added twice is called twice. `setEvent` instead drops
  // the event's earlier listeners.
  listeners_[event].push_back({listener, inWebview});
}

void ZPNativeView::setEvent(const std::string& event, const std::string& listener, const std::string& inWebview) {
  listeners_[event] = {{listener, inWebview}};
}

// Anything but an object lifts the limit, and the rect no longer restricts touches.
void ZPNativeView::setTouchEventRect(const json& rect) { touchRect_ = rect.is_object() ? rect : json(); }

std::shared_ptr<UIView> ZPNativeView::hitTest(CGPoint point) {
  // With interception off, the view and its subviews, inputs included, take no touches.
  if (!interceptTouch_) return nullptr;
  if (touchRect_.is_object() && !CGRectContainsPoint(rectFromJS(touchRect_, bounds().size), point)) return nullptr;
  auto hit = UIView::hitTest(point);
  // The content view merely holds the inputs, so a hit on its empty area counts as a hit on this
  // view, while an input keeps its own touches.
  return hit == contentView_ ? selfAs<UIView>() : hit;
}

void ZPNativeView::fire(const std::string& event, const UITouchList& touches) {
  auto found = listeners_.find(event);
  auto context = context_.lock();
  // An event needs a listener, a living context and at least one touch; otherwise it is dropped.
  // Only the first touch is reported.
  if (found == listeners_.end() || found->second.empty() || !context || touches.empty()) return;
  const CGPoint inView = touches.front()->locationInView(this);
  const CGPoint onScreen = touches.front()->locationInView(nullptr);
  json payload = {{"type", event},
                  {"clientX", inView.x},
                  {"clientY", inView.y},
                  {"pageX", inView.x},
                  {"pageY", inView.y},
                  {"screenX", onScreen.x},
                  {"screenY", onScreen.y},
                  {"target", {{"id", viewName() ? *viewName() : ""}, {"uuid", viewUUID_}}}};
  auto self = selfAs<ZPNativeView>();  // a listener's page may close the view
  // Loops over a copy, because a listener may change the registered list during the call and
  // invalidate its iterators.
  for (const auto& listener : std::vector<Listener>(found->second))
    context->toSucessCallback(listener.callbackId, listener.webviewId, payload, true);
}

void ZPNativeView::touchesBegan(const UITouchList& touches) { fire("touchstart", touches); }
void ZPNativeView::touchesMoved(const UITouchList& touches) { fire("touchmove", touches); }

void ZPNativeView::touchesEnded(const UITouchList& touches) {
  fire("touchend", touches);
  // A click follows "touchend" when the first touch is lifted inside the bounds, even if it moved
  // in between.
  if (!touches.empty() && pointInside(touches.front()->locationInView(this))) fire("click", touches);
}
