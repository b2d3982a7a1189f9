/*
 * Turns a marker's model into what its view shows. updateInfo applies the plain values and settles
 * the icon, either with the pin at once or later in the loader's callback; both ways end in
 * setMarkerUseDefaultIcon, which places the view, turns the icon and shows or hides bubble and
 * label. Selection uses the same show and hide methods. setRealAnnotation has to come before
 * updateInfo, because the model is reached only through realAnnotation_.
 */
#include "plugins/location/VNAnnotationView.h"

#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServiceImages.h"
#include "platform/pageengine/WXComponent.h"
#include "platform/pageengine/WXHandlerFactory.h"
#include "platform/pageengine/WXImgLoaderProtocol.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNAnnotationViewDelegate.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNMapCalloutView.h"
#include "plugins/location/VNMapLabel.h"
#include "plugins/location/VNMapMarkerArena.h"
#include "plugins/location/VNMapMarkerModel.h"
#include "plugins/location/WXConvertVNMap.h"

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr const char* kAlways = "ALWAYS";

// The display of the bubble that counts: the custom one's when the marker has it.
bool displaysAlways(const VNMapMarkerModel& model) {
  if (model.customCallout) return model.customCallout->display == kAlways;
  // A title without a callout never counts as ALWAYS; its bubble waits for selection.
  return model.callout && model.callout->display == kAlways;
}
}  // namespace

VNAnnotationView::VNAnnotationView(std::shared_ptr<MapServiceAnnotation> annotation, std::string_view reuseIdentifier)
    : MapServiceAnnotationView(std::move(annotation), reuseIdentifier) {
  setCanShowCallout(false);
  setDraggable(false);
}

std::shared_ptr<VNAnnotationView> VNAnnotationView::initWithAnnotation(std::shared_ptr<MapServiceAnnotation> annotation,
                                                                       std::string_view reuseIdentifier,
                                                                       const std::shared_ptr<VNMapMarkerArena>& room) {
  return VNMapMarkerArena::make<VNAnnotationView>(room, std::move(annotation), reuseIdentifier);
}

// Null until a real annotation with a model is set, so callers check it. It is fetched anew on
// each use because the marker's model can be swapped.
std::shared_ptr<VNMapMarkerModel> VNAnnotationView::model() const {
  return realAnnotation_ ? realAnnotation_->markerModel() : nullptr;
}

bool VNAnnotationView::isCluster() const {
  // The exact class: a subclass of the cluster is shown as a marker.
  return realAnnotation_ && typeid(*realAnnotation_) == typeid(VNClusterAnnotation);
}

// The static keeps the first answer, even a null one, so the loader must be registered before the
// first call.
std::shared_ptr<WXImgLoaderProtocol> VNAnnotationView::imageLoader() {
  static const std::shared_ptr<WXImgLoaderProtocol> loader = WXHandlerFactory::handlerForProtocol(nullptr);
  return loader;
}

void VNAnnotationView::updateInfo() {
  auto m = model();
  if (!m) return;
  setZIndex(m->zIndex);
  setAlpha(m->alpha);
  accessibilityLabel_ = m->ariaLabel;
  if (!m->iconPath || m->iconPath->empty()) {
    setMarkerUseDefaultIcon(true);
    return;
  }
  if (imageOperation_) imageOperation_->cancel();
  // The callback holds the view weakly, so a running load neither keeps it alive nor touches it
  // once it is gone.
  std::weak_ptr<VNAnnotationView> weak = selfAs<VNAnnotationView>();
  auto loader = imageLoader();
  if (!loader) {
    setMarkerUseDefaultIcon(true);
    return;
  }
  imageOperation_ = loader->downloadImageWithURL(
      *m->iconPath, imageView()->frame(), nullptr,
      [weak](std::shared_ptr<UIImage> image, std::optional<NSError> error, bool) {
        auto self = weak.lock();
        if (!self) return;
        // Read again here, since the marker may have got another model while the image loaded.
        auto model = self->model();
        if (!error && image && model) {
          // Resizing needs both sides: 40 by 0 keeps the image's own size, as does a resize that
          // returns nothing.
          if (model->width != 0 && model->height != 0)
            if (auto sized = WXConvertVNMap::resizeWithImage(image, {model->width, model->height})) image = sized;
          // The image goes in first, because setMarkerUseDefaultIcon computes the centre offset
          // from the image view's bounds.
          self->setImage(image);
          self->setMarkerUseDefaultIcon(false);
        } else {
          self->setMarkerUseDefaultIcon(true);
        }
      });
}

void VNAnnotationView::setMarkerUseDefaultIcon(bool useDefault) {
  auto m = model();
  if (!m) return;
  if (!isCluster()) {
    if (useDefault) {
      auto pin = MapServiceImages::imageNamed("red_pin");
      if (m->width != 0 && m->height != 0)
        if (auto sized = WXConvertVNMap::resizeWithImage(pin, {m->width, m->height})) pin = sized;
      setImage(pin);
    }
    // The offset runs from the icon's middle. Anchor {0.5, 1} on a 30 by 20 icon gives {0, -10},
    // which puts its bottom middle on the coordinate; anchor {1, 0.5} on a 40 by 16 icon gives
    // {20, 0}.
    const CGSize icon = imageView()->bounds().size;
    setCenterOffset({(m->anchor.x - 0.5) * icon.width, -(m->anchor.y - 0.5) * icon.height});
  }
  // From `rotate` every time, so a reused view or a turn back to 0 keeps no old turn. The
  // kit turns the view itself while it moves a marker, which this leaves alone.
  imageView()->setTransform(m->rotate != 0
                                ? CGAffineTransformMakeRotation(static_cast<double>(m->rotate) * kDegreesToRadians)
                                : CGAffineTransformIdentity);
  const bool always = displaysAlways(*m);
  if (m->customCallout) {
    if (always) showCustomCalloutView();
    else hiddenCustomCalloout();
  } else {
    if (always) showCalloutView();
    else hiddedCalloutView();
  }
  // Selection follows the display, so applying the model again also closes and deselects a bubble
  // that a tap had opened.
  setSelected(always, false);
  if (m->labelModel) showLabel();
  else hiddenLabel();
}

void VNAnnotationView::setSelected(bool selected, bool animated) {
  auto m = model();
  if (m) {
    const bool always = displaysAlways(*m);
    // An ALWAYS marker refuses to be deselected, which keeps its bubble open. The test against
    // isSelected() works only because the base class gets the new state last.
    if ((!selected && always) || selected == isSelected()) return;
    if (m->customCallout) {
      if (selected) showCustomCalloutView();
      else hiddenCustomCalloout();
    } else if (m->title || m->callout) {
      if (selected) showCalloutView();
      else hiddedCalloutView();
    }
  }
  MapServiceAnnotationView::setSelected(selected, animated);
}

// The companion holds its recognizer and this view holds the companion, so a strong capture would
// form a cycle and none would be freed.
void VNAnnotationView::addTap(UIView& view, void (VNAnnotationView::*action)()) {
  std::weak_ptr<VNAnnotationView> weak = selfAs<VNAnnotationView>();
  auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak, action](UIGestureRecognizer& r) {
    auto self = weak.lock();
    if (self && r.state() == UIGestureRecognizerState::Recognized) ((*self).*action)();
  });
  view.addGestureRecognizer(tap);
}

// Returns null once title and callout are gone, even if a bubble was made earlier;
// hiddedCalloutView therefore goes to the field itself.
std::shared_ptr<VNMapCalloutView> VNAnnotationView::calloutView() {
  auto m = model();
  if (!m || (!m->title && !m->callout)) return nullptr;
  if (!calloutView_) {
    calloutView_ = VNMapCalloutView::make();
    calloutView_->setHidden(true);  // until showCalloutView lays it out
    addSubview(calloutView_);
    addTap(*calloutView_, &VNAnnotationView::calloutViewDidClicked);
  }
  return calloutView_;
}

void VNAnnotationView::showCalloutView() {
  auto bubble = calloutView();
  if (!bubble) return;
  auto m = model();
  bubble->setAnnotation(m);
  const double anchorX = m->callout ? static_cast<double>(m->callout->anchorX) : 0;
  const double anchorY = m->callout ? static_cast<double>(m->callout->anchorY) : 0;
  // Needs the size that setAnnotation has just produced. A bubble 40 high with anchorY -4 gets
  // centre y -24, so its bottom edge lies at -4, just above the view.
  bubble->setCenter({bounds().size.width * 0.5 + anchorX, anchorY - bubble->bounds().size.height * 0.5});
  bubble->setHidden(false);
}

void VNAnnotationView::hiddedCalloutView() {
  if (calloutView_) calloutView_->setHidden(true);
}

void VNAnnotationView::showCustomCalloutView() {
  auto component = customCallout();
  auto m = model();
  if (!component || !m) return;
  auto view = component->view();
  if (!view) return;
  // A view is added and given its tap once. Repeating this on every show would stack recognizers,
  // and one tap would be reported several times.
  if (customCalloutView_.lock() != view) {
    addSubview(view);
    addTap(*view, &VNAnnotationView::calloutViewDidClicked);
    customCalloutView_ = view;
  }
  const double anchorX = m->customCallout ? static_cast<double>(m->customCallout->anchorX) : 0;
  const double anchorY = m->customCallout ? static_cast<double>(m->customCallout->anchorY) : 0;
  view->setCenter({bounds().size.width * 0.5 + anchorX, anchorY - view->bounds().size.height * 0.5});
  view->setHidden(false);
}

void VNAnnotationView::hiddenCustomCalloout() {
  // Asking isViewLoaded first means that hiding never requests a view that was not loaded.
  if (auto component = customCallout(); component && component->isViewLoaded())
    if (auto view = component->view()) view->setHidden(true);
}

std::shared_ptr<VNMapLabel> VNAnnotationView::label() {
  if (!label_) {
    label_ = VNMapLabel::make();
    label_->setHidden(true);  // until showLabel lays it out
    addSubview(label_);
    addTap(*label_, &VNAnnotationView::labelClicked);
  }
  return label_;
}

void VNAnnotationView::showLabel() {
  auto m = model();
  if (!m) return;
  auto l = label();
  l->setModel(m->labelModel);
  const CGSize size = l->bounds().size;
  const double anchorX = m->labelModel ? m->labelModel->anchorX : 0;
  const double anchorY = m->labelModel ? m->labelModel->anchorY : 0;
  double x = bounds().size.width * 0.5 + anchorX;
  // A marker's label starts at the view's middle, while a cluster's is moved back by half its
  // width: 20 for a label 40 wide.
  if (isCluster()) x -= size.width * 0.5;
  l->setFrame({x, bounds().size.height + anchorY, size.width, size.height});
  l->setHidden(false);
}

void VNAnnotationView::hiddenLabel() {
  if (label_) label_->setHidden(true);
}

void VNAnnotationView::calloutViewDidClicked() {
  if (auto d = delegate_.lock()) d->annotationCalloutViewTapped(realAnnotation_);
}

void VNAnnotationView::labelClicked() {
  if (auto d = delegate_.lock()) d->annotationLabelTapped(realAnnotation_);
}

std::shared_ptr<UIView> VNAnnotationView::hitTest(CGPoint point) {
  if (auto hit = MapServiceAnnotationView::hitTest(point)) return hit;
  // The base finds nothing in a hidden or disabled view either, so this is checked again before
  // the companions get a chance.
  if (isHidden() || !isUserInteractionEnabled()) return nullptr;
  // Companions that stick out of the view; hidden ones take no taps.
  for (const std::shared_ptr<UIView>& companion :
       {customCalloutView_.lock(), std::static_pointer_cast<UIView>(calloutView_), std::static_pointer_cast<UIView>(label_)}) {
    // The custom bubble's view belongs to its component and may have moved to another parent; it
    // counts only while it sits in this view.
    if (!companion || companion->isHidden() || companion->superview().get() != this) continue;
    if (companion->pointInside(companion->convertPointFrom(point, this))) return companion;
  }
  return nullptr;
}

std::vector<std::string> VNAnnotationView::accessibilityTitles() const {
  if (accessibilityLabel_) return {*accessibilityLabel_};
  return {};
}
