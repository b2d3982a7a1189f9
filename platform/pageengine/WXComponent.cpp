/*
 * Keeps a component's styles, attributes, events and children, and builds its view on first
 * demand. The page... calls store a change first and then run the matching hook, so a subclass
 * sees the new state when its hook is called. Frames are computed from the stored styles in design
 * pixels, scaled by the page instance, which is held weakly and may be gone.
 */
#include "platform/pageengine/WXComponent.h"

#include <algorithm>

#include "platform/pageengine/WXConvert.h"
#include "platform/pageengine/WXSDKInstance.h"
#include "platform/pageengine/WXView.h"

namespace {
// A shallow merge: keys not named in the change stay, a named key is replaced whole, and a null is
// stored as a value rather than removing the key.
void merge(nlohmann::json& into, const nlohmann::json& changed) {
  if (!into.is_object()) into = nlohmann::json::object();
  if (!changed.is_object()) return;
  for (const auto& [key, value] : changed.items()) into[key] = value;
}
}  // namespace

void WXComponent::initWithRef(const std::string& ref, const std::string& type, const nlohmann::json& styles,
                              const nlohmann::json& attributes, const std::vector<std::string>& events,
                              std::weak_ptr<WXSDKInstance> weexInstance) {
  ref_ = ref;
  type_ = type;
  merge(styles_, styles);
  merge(attributes_, attributes);
  events_.insert(events.begin(), events.end());
  weexInstance_ = std::move(weexInstance);
}

std::shared_ptr<UIView> WXComponent::view() {
  if (viewLoaded_) return view_;
  // Set before loadView so that a hook asking for view() does not start a second build; it gets
  // null until loadView returns. A null result is remembered too, and not tried again.
  viewLoaded_ = true;
  view_ = loadView();
  if (view_) {
    view_->setFrame(calculatedFrame());
    viewDidLoad();
  }
  return view_;
}

void WXComponent::fireEvent(const std::string& name, const nlohmann::json& params) {
  // Decided at the moment of firing; an event nobody listens to is dropped, not kept for later.
  if (!listensTo(name)) return;
  if (auto instance = weexInstance()) instance->deliverEvent(ref_, name, params);
}

void WXComponent::vn_setDefaultWidthPixel(double width, double defaultHeightPixel) {
  defaultWidth_ = width;
  defaultHeight_ = defaultHeightPixel;
}

std::shared_ptr<UIView> WXComponent::loadView() { return std::make_shared<WXView>(); }

void WXComponent::removeFromSuperview() {
  // Uses the field and not view(), which would build a view only to remove it.
  if (view_) view_->removeFromSuperview();
}

void WXComponent::insertSubview(const std::shared_ptr<WXComponent>& subcomponent, int64_t atIndex) {
  auto own = view();
  auto child = subcomponent ? subcomponent->view() : nullptr;
  if (!own || !child) return;
  const auto count = static_cast<int64_t>(own->subviews().size());
  // An index at or past the end appends: index 0 in an empty view has a count of 0, so it takes
  // this branch.
  if (atIndex < 0 || atIndex >= count) own->addSubview(child);
  else own->insertSubview(child, static_cast<size_t>(atIndex));
}

void WXComponent::pageAddsEvent(const std::string& event) {
  // Recorded before the hook, so an event fired from addEvent already gets through.
  events_.insert(event);
  addEvent(event);
}

void WXComponent::pageRemovesEvent(const std::string& event) {
  events_.erase(event);
  removeEvent(event);
}

void WXComponent::pageUpdatesAttributes(const nlohmann::json& changed) {
  merge(attributes_, changed);
  updateAttributes(changed);
}

void WXComponent::pageUpdatesStyles(const nlohmann::json& changed) {
  merge(styles_, changed);
  updateStyles(changed);
  // Runs after the hook, so changes the hook makes to the styles count in the new frame.
  layout();
}

void WXComponent::addSubcomponent(const std::shared_ptr<WXComponent>& child, int64_t atIndex) {
  child->supercomponent_ = weakAs<WXComponent>();
  const auto count = static_cast<int64_t>(subcomponents_.size());
  subcomponents_.insert(atIndex < 0 || atIndex >= count ? subcomponents_.end() : subcomponents_.begin() + atIndex, child);
  insertSubview(child, atIndex);
}

// Matches by identity and only drops the list entry; NativePageInstance::forget takes the view
// away.
void WXComponent::removeSubcomponent(const WXComponent& child) {
  std::erase_if(subcomponents_, [&](const auto& c) { return c.get() == &child; });
}

CGRect WXComponent::calculatedFrame() const {
  auto instance = weexInstance();
  // On a 390-point screen with a 750-wide viewport the factor is 0.52, so the default height 50
  // becomes 26. Without an instance the defaults are used unscaled.
  const double factor = instance ? instance->pixelScaleFactor() : 1;
  const double viewport = instance ? instance->viewportWidth() : WXSDKInstance::kDefaultViewportWidth;
  auto length = [&](const char* key, double fallback) {
    return styles_.contains(key) ? WXConvert::WXPixelType(styles_[key], factor, viewport) : fallback * factor;
  };
  return CGRect{{length("left", 0), length("top", 0)}, {length("width", defaultWidth_), length("height", defaultHeight_)}};
}

void WXComponent::layout() {
  // A view not built yet is left alone, as view() sets its frame later. The hook runs either way.
  if (view_) view_->setFrame(calculatedFrame());
  layoutDidFinish();
}
