#pragma once
// A native view that pages draw over their content: made and kept by the app window
// (QLRCoreAppWindow::createNativeViewById), placed by its style dictionary, filled with draw
// items (pictures, filled rects, text, rich text, input controls) painted in order with the
// drawing library, and reporting touches to page listeners through its context (held weakly).
// Main thread only.
//
// Notations (all passed by pages as they are):
// - styles: "top", "left", "width", "height", "right", "bottom" ("Npx", "N%", numbers),
//   "backgroundColor", "opacity"; geometry against the superview's bounds.
// - position / rectangle: "top", "left", "width", "height" against the view's bounds
//   (default the whole view); sprite: the same against the picture's size.
// - rect fill: a CSS colour text, or {"color", "radius", "borderColor", "borderWidth"}.
// - text styles: "size", "color", "family", "weight", "style", "align", "verticalAlign",
//   "whiteSpace", "overflow", "decoration", "lineSpacing".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/nview/QLRNView.h"

class UIImage;
class ZPNativeImageSliderView;
class ZPNativeViewContext;
class ZPNVInputControl;

class ZPNativeView : public QLRNView {
 public:
  ZPNativeView(std::string viewUUID, std::optional<std::string> viewName, nlohmann::json styles);
  ~ZPNativeView() override;

  // ---- identity (viewName, identity, parent, JSContext: QLRNView's) ----
  // The view id, always set (QLRNView::viewUUID holds the same).
  const std::string& viewUUID() const { return viewUUID_; }
  // The style dictionary (options(): an object, empty when none was given). Replaces the
  // styles and applies what does not need the owner's layout (colour, opacity); the owner
  // lays the view out again (layoutInSuperview).
  void setOptions(nlohmann::json styles) override;
  // 2: the app window shows it; 3: a frame (its id is `parent`) holds it; 0: nobody yet.
  int64_t belongTo() const { return belongTo_; }
  void setBelongTo(int64_t owner) { belongTo_ = owner; }
  // Placed in a frame (its id becomes `parent`): by the styles in the frame's bounds.
  void layoutInBounds(const CGRect& bounds) override;
  int64_t featureMask() const { return featureMask_; }
  void addFeatureMask(int64_t mask) { featureMask_ |= mask; }
  std::shared_ptr<ZPNativeViewContext> context() const { return context_.lock(); }
  void setContext(const std::shared_ptr<ZPNativeViewContext>& context) { context_ = context; }

  // Places the view by its styles in its superview's bounds (nothing without a superview).
  void layoutInSuperview();
  // The frame the styles give in `parentBounds`.
  virtual CGRect frameInBounds(const CGRect& parentBounds) const;
  // A rectangle in the page's notation against `reference` (missing values: the whole).
  static CGRect rectFromJS(const nlohmann::json& rect, CGSize reference);

  // ---- draw items; an item with the id of an earlier one replaces it in place ----
  // A picture file (decoded on a global queue, painted when it arrives); empty path: none.
  void drawImage(const std::string& path, const nlohmann::json& clipRect, const nlohmann::json& inRect,
                 const std::optional<std::string>& DrawID);
  // A picture in memory (a bitmap's); null draws nothing.
  void drawImage(const std::shared_ptr<UIImage>& image, const nlohmann::json& clipRect, const nlohmann::json& inRect,
                 const std::optional<std::string>& DrawID);
  // `fillColor`: a colour text or a styles dictionary.
  void drawRect(const nlohmann::json& rect, const nlohmann::json& fillColor, const std::optional<std::string>& DrawID);
  // Rich text is a small HTML subset: <font color size>, <span style>, <b>, <i>, <u>, <s>,
  // <a>, <br/>; other tags are dropped and their text kept.
  void drawText(const std::string& text, bool isRichText, const nlohmann::json& inRect, const nlohmann::json& textStyles,
                const std::optional<std::string>& DrawID);
  // An input box at `position`; `style` may carry "type", "placeholder", "fontSize", "color",
  // "borderColor", "borderWidth", "borderRadius", and "onFocus", "onBlur", "onComplete"
  // callback ids answered in the web view "wid".
  void newInputControl(const nlohmann::json& position, const nlohmann::json& style,
                       const std::optional<std::string>& controlID);
  // Removes the item with the id, or without one every item lying inside the rectangle.
  void clearRect(const nlohmann::json& rect, const std::optional<std::string>& DrawID);
  // Clears every item; `restore` brings back what the last reset cleared.
  void resetDraw();
  void restore();
  // The view that holds the input controls (a subview filling the view), made on first use.
  std::shared_ptr<UIView> contentView();
  // The input control drawn under the id, or null.
  std::shared_ptr<ZPNVInputControl> inputControlById(const std::string& controlID) const;
  // The image slider a view of type "ImageSlider" shows (filling it), else null.
  std::shared_ptr<ZPNativeImageSliderView> imageSlider() const { return imageSlider_; }
  void setImageSlider(std::shared_ptr<ZPNativeImageSliderView> slider);
  // Items drawn, for tests: {"kind": "img"|"rect"|"text"|"richtext"|"input", "id", "rect"}.
  nlohmann::json TEST_items() const;

  // ---- animation and events ----
  // Options: "duration" (ms, default 300), "type" ("fade-in", "fade-out", "slide-in-right",
  // "slide-out-right"), "styles" (geometry and opacity to animate to). `complete` runs once.
  void animationWithOptins(const nlohmann::json& options, std::function<void()> withComplete);
  // Listeners of "click", "touchstart", "touchmove", "touchend": add keeps several per event,
  // set replaces them. Each touch answers {"type", "clientX", "clientY", "pageX", "pageY",
  // "screenX", "screenY", "target": {"id", "uuid"}} kept to every listener.
  void addEvent(const std::string& event, const std::string& listener, const std::string& inWebview);
  void setEvent(const std::string& event, const std::string& listener, const std::string& inWebview);
  // NO lets touches pass through to what lies below (default YES).
  void interceptTouchEvent(bool intercept) { interceptTouch_ = intercept; }
  // Only touches in this rectangle (page notation against the bounds) are taken; others pass.
  void setTouchEventRect(const nlohmann::json& rect);
  // Where the page's placeholder element is: "top", "left", "width", "height" merged into the
  // styles; the view is laid out again.
  void updateFromHtml(const nlohmann::json& options);

  // ---- UIView ----
  void drawRect(CGContext& ctx, CGRect rect) override;
  std::shared_ptr<UIView> hitTest(CGPoint point) override;
  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  std::vector<std::string> accessibilityTitles() const override;

 protected:
  void layoutSubviews() override;
  void applyAppearance();

 private:
  struct Item;
  struct Listener {
    std::string callbackId;
    std::string webviewId;
  };
  void putItem(std::shared_ptr<Item> item);
  // A picture item (the picture may come later), put in place of any item with its id.
  std::shared_ptr<Item> putImageItem(const std::shared_ptr<UIImage>& image, const nlohmann::json& clipRect,
                                     const nlohmann::json& inRect, const std::optional<std::string>& DrawID);
  void fire(const std::string& event, const UITouchList& touches);

  const std::string viewUUID_;
  int64_t belongTo_ = 0;
  int64_t featureMask_ = 0;
  std::weak_ptr<ZPNativeViewContext> context_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<ZPNativeImageSliderView> imageSlider_;
  std::vector<std::shared_ptr<Item>> items_;
  std::vector<std::shared_ptr<Item>> resetItems_;
  std::map<std::string, std::vector<Listener>> listeners_;
  bool interceptTouch_ = true;
  nlohmann::json touchRect_;
};
