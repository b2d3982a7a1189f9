/*
 * Wraps a text field in a control that the page places, styles and listens to. The constructor
 * reads the styles once and sets up the field, which joins the view tree at the first setFocus or
 * layoutInBounds. Editing events go from the field to FieldDelegate and on to answer, which looks
 * up the callback id in the styles and sends it through the owner's context.
 */
#include "platform/core/nview/ZPNVInputControl.h"

#include "platform/core/nview/ZPNVStyleParsing.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/core/nview/ZPNativeViewContext.h"
#include "platform/ui/UITextField.h"

using nlohmann::json;

namespace {
// A missing key or a value that is not a string reads as empty, so callers need no checks of their
// own.
std::string text(const json& styles, const char* key) {
  if (!styles.is_object()) return {};
  auto it = styles.find(key);
  return it != styles.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The platform's keyboard types for the page's input types.
int64_t keyboardFor(const std::string& type) {
  if (type == "number") return 2;
  if (type == "tel") return 5;
  if (type == "email") return 7;
  if (type == "url") return 3;
  if (type == "search") return 10;
  // Unlisted types, "password" and empty among them, get the default keyboard.
  return 0;
}
}  // namespace

class ZPNVInputControl::FieldDelegate : public UITextFieldDelegate {
 public:
  explicit FieldDelegate(ZPNVInputControl* control) : control_(control) {}
  std::optional<Done> textFieldDidBeginEditing(UITextField&) override {
    control_->answer("onFocus", "focus");
    return done;
  }
  std::optional<Done> textFieldDidEndEditing(UITextField&) override {
    control_->answer("onBlur", "blur");
    return done;
  }
  std::optional<bool> textFieldShouldReturn(UITextField& field) override {
    // Answered before the focus is given up, so the page hears "complete" ahead of any "blur" that
    // resigning causes.
    control_->answer("onComplete", "complete");
    field.resignFirstResponder();
    return false;
  }

 private:
  ZPNVInputControl* control_;  // owns this delegate
};

ZPNVInputControl::ZPNVInputControl(std::optional<std::string> controlID, json position, json styles)
    : controlID_(std::move(controlID)), position_(std::move(position)),
      styles_(styles.is_object() ? std::move(styles) : json::object()) {
  slaveView_ = std::make_shared<UITextField>(bounds());
  delegate_ = std::make_shared<FieldDelegate>(this);
  slaveView_->setDelegate(delegate_);
  slaveView_->setPlaceholder(text(styles_, "placeholder"));
  const std::string type = text(styles_, "type");
  slaveView_->setSecureTextEntry(type == "password");
  slaveView_->setKeyboardType(keyboardFor(type));
  // Percentages count against 16, so "150%" gives 24; a zero, negative or unreadable size falls
  // back to 16.
  if (auto size = zpnv::length(styles_.value("fontSize", json()), 16); size && *size > 0)
    slaveView_->setFont(UIFont::systemFontOfSize(*size));
  else
    slaveView_->setFont(UIFont::systemFontOfSize(16));
  if (auto c = zpnv::color(styles_.value("color", json())))
    slaveView_->setTextColor(UIColor{c->red, c->green, c->blue, c->alpha});
  auto border = zpnv::color(styles_.value("borderColor", json()));
  // Without a readable width, a border colour alone brings a border of 1, and no colour means 0.
  const double borderWidth = zpnv::length(styles_.value("borderWidth", json()), 0).value_or(border ? 1 : 0);
  if (border) layer()->setBorderColor(UIColor{border->red, border->green, border->blue, border->alpha});
  layer()->setBorderWidth(borderWidth);
  layer()->setCornerRadius(zpnv::length(styles_.value("borderRadius", json()), 0).value_or(0));
  setBackgroundColor(UIColor::whiteColor());
}

ZPNVInputControl::~ZPNVInputControl() {
  // slaveView() hands the field out, so it can outlive the control; the delegate's raw pointer
  // must not be reached after that.
  if (slaveView_) slaveView_->setDelegate(nullptr);
}

bool ZPNVInputControl::isFocused() const { return slaveView_->isFirstResponder(); }

void ZPNVInputControl::setFocus(bool focus) {
  // Focus may be asked for before the first layout, so the field is put into the tree here too.
  if (!slaveView_->superview()) addSubview(slaveView_);
  if (focus) slaveView_->becomeFirstResponder();
  else if (slaveView_->isFirstResponder()) slaveView_->resignFirstResponder();
}

void ZPNVInputControl::layoutInBounds(const CGRect& bounds) {
  if (!slaveView_->superview()) addSubview(slaveView_);
  setFrame(ZPNativeView::rectFromJS(position_, bounds.size));
  // Must follow setFrame, as it insets the control's own new bounds, not the parameter of the same
  // name: a width of 200 leaves the field 192, starting at x 4.
  slaveView_->setFrame(CGRectInset(this->bounds(), 4, 0));
}

void ZPNVInputControl::layoutSubviews() { slaveView_->setFrame(CGRectInset(bounds(), 4, 0)); }

void ZPNVInputControl::answer(const char* styleKey, const std::string& type) {
  const std::string callbackId = text(styles_, styleKey);
  auto owner = owner_.lock();
  auto context = owner ? owner->context() : nullptr;
  // Without a callback id, a living owner or its context the event is dropped silently.
  if (callbackId.empty() || !context) return;
  context->toSucessCallback(callbackId, text(styles_, "wid"),
                            {{"type", type},
                             {"id", controlID_ ? json(*controlID_) : json()},
                             {"value", slaveView_->text()}},
                            true);
}
