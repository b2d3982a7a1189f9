/*
 * Draws one marker from the state kept in its ZPMapMarker, which it looks up again for each
 * operation instead of copying. The reload methods fill the subviews and ask for layout;
 * layoutSubviews then sizes the view around them and shifts it against its map point. The bubble
 * is made on the first selection that has something to show, is placed apart from the other
 * subviews, and is kept until the view is reused. Taps go the other way, as script written to the
 * page through the map view's bridge.
 */
#include "plugins/location/ZPMapMarkerView.h"

#include <algorithm>
#include <map>

#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/kits/mapservice/MapServiceImages.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "plugins/location/VNMapMarkerArena.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapMarker.h"
#include "plugins/location/ZPMapPlugin.h"
#include "plugins/location/ZPMapScript.h"

// 150 by 60 is only a starting size; layoutSubviews replaces it with one computed from the
// content. The room is kept because subviews are made later, when first needed.
ZPMapMarkerView::ZPMapMarkerView(std::shared_ptr<MapServiceAnnotation> annotation, std::string_view reuseIdentifier,
                                 std::shared_ptr<VNMapMarkerArena> room)
    : MapServiceAnnotationView(std::move(annotation), reuseIdentifier), room_(std::move(room)) {
  setBounds({0, 0, 150, 60});
  setBackgroundColor(UIColor::clearColor());
}

std::shared_ptr<ZPMapMarkerView> ZPMapMarkerView::initWithAnnotation(std::shared_ptr<MapServiceAnnotation> annotation,
                                                                     std::string_view reuseIdentifier,
                                                                     const std::shared_ptr<VNMapMarkerArena>& room) {
  // The room is passed twice: once to hold the view itself, once for the view to make its subviews
  // in.
  return VNMapMarkerArena::make<ZPMapMarkerView>(room, std::move(annotation), reuseIdentifier, room);
}

// Null when there is no annotation or it is of another type, so each caller checks before use.
std::shared_ptr<ZPMapMarker> ZPMapMarkerView::marker() const {
  return std::dynamic_pointer_cast<ZPMapMarker>(annotation());
}

std::string ZPMapMarkerView::name() const { return nameLabel_ ? nameLabel_->text() : std::string(); }

// Does not make the label view: without one the text is dropped, and name() goes on answering an
// empty text.
void ZPMapMarkerView::setName(const std::string& name) {
  if (nameLabel_) nameLabel_->setText(name);
}

std::shared_ptr<UIImage> ZPMapMarkerView::portrait() const {
  return portraitImageView_ ? portraitImageView_->image() : nullptr;
}

void ZPMapMarkerView::setPortrait(const std::shared_ptr<UIImage>& image) {
  if (portraitImageView_) portraitImageView_->setImage(image);
}

// Switches between the two looks by hiding subviews, not removing them, so a marker that gains or
// loses frames reuses what was made. reloadLabel unhides the icon and the label on the way back.
void ZPMapMarkerView::reload() {
  auto m = marker();
  if (!m) return;
  if (!m->animationImages().empty()) {
    if (nameLabel_) nameLabel_->setHidden(true);
    if (portraitImageView_) portraitImageView_->setHidden(true);
    if (!annotationImageView_) {
      annotationImageView_ = VNMapMarkerArena::make<UIImageView>(room_);
      annotationImageView_->setFrame(bounds());
      annotationImageView_->setContentMode(UIViewContentMode::Center);
      addSubview(annotationImageView_);
    }
    annotationImageView_->setHidden(false);
    annotationImageView_->stopAnimating();
    annotationImageView_->setAnimationImages(m->animationImages());
    // The stored duration is per frame while the image view wants the time of a whole round: 4
    // frames at 0.5 give 2.0 seconds.
    annotationImageView_->setAnimationDuration(m->duration() * static_cast<double>(m->animationImages().size()));
    // Zero repeats without end.
    annotationImageView_->setAnimationRepeatCount(0);
    annotationImageView_->startAnimating();
  } else {
    if (annotationImageView_) {
      annotationImageView_->stopAnimating();
      annotationImageView_->setHidden(true);
    }
    reloadLabel(true, true);
  }
  setNeedsLayout();
}

// The two flags choose the parts to refresh, so a new label doesn't load the icon file again. The
// icon is handled first because a label made in the same call is inserted above it.
void ZPMapMarkerView::reloadLabel(bool label, bool loadIcon) {
  auto m = marker();
  if (!m) return;
  if (loadIcon) {
    auto image = vantorel_imageWithContentsOfFile(m->icon());
    // Covers both an empty icon path and a file that doesn't load, so the marker still has
    // something to show.
    if (!image) image = MapServiceImages::imageNamed("red_pin");
    if (!portraitImageView_) {
      portraitImageView_ = VNMapMarkerArena::make<UIImageView>(room_);
      addSubview(portraitImageView_);
    }
    portraitImageView_->setHidden(false);
    portraitImageView_->setImage(image);
  }
  if (label) {
    // Made once there is text to show: most markers have none, and a map may show thousands.
    // It stands right above the icon, where it would have been made with it.
    if (!nameLabel_ && !m->label().empty()) {
      nameLabel_ = VNMapMarkerArena::make<UILabel>(room_);
      nameLabel_->setBackgroundColor(UIColor::clearColor());
      nameLabel_->setTextAlignment(NSTextAlignmentCenter);
      nameLabel_->setTextColor(UIColor::blackColor());
      nameLabel_->setFont(UIFont::systemFontOfSize(12));
      if (portraitImageView_ && portraitImageView_->superview().get() == this)
        insertSubviewAbove(nameLabel_, portraitImageView_);
      else
        addSubview(nameLabel_);
    }
    // A label view made earlier stays when the text becomes empty; layoutSubviews then gives it a
    // zero frame.
    if (nameLabel_) {
      nameLabel_->setHidden(false);
      nameLabel_->setText(m->label());
    }
  }
  setNeedsLayout();
}

void ZPMapMarkerView::layoutSubviews() {
  // Each subview gets its frame once, the views without a place a zero one: setting a frame
  // and then another would ask for one more layout pass each time, without end.
  std::map<UIView*, CGRect> frames;
  for (const auto& sub : subviews())
    if (sub != calloutView_) frames[sub.get()] = CGRect{};
  auto m = marker();
  CGSize size;
  if (m && !m->animationImages().empty()) {
    for (const auto& frame : m->animationImages()) {
      const CGSize s = frame->size();
      if (s.width > size.width || s.height > size.height) size = s;
    }
    setBounds({0, 0, size.width, size.height});
    if (annotationImageView_) frames[annotationImageView_.get()] = {0, 0, size.width, size.height};
  } else {
    // Hidden or missing parts count as zero size and take no room. With an icon of 30 by 40 and a
    // label of 50 by 14 the width is 50 + 4 = 54; the icon stands at (12, 2), the label at (2,
    // 42), and the view becomes 54 by 58.
    const CGSize icon = portrait() && portraitImageView_ && !portraitImageView_->isHidden() ? portrait()->size() : CGSize{};
    // The huge bounds let the label answer its natural size without being limited by the view's
    // present width.
    const CGSize label = nameLabel_ && !nameLabel_->isHidden() && !nameLabel_->text().empty()
                             ? nameLabel_->sizeThatFits({1e6, 1e6})
                             : CGSize{};
    const double width = std::max(icon.width, label.width) + 4;
    double bottom = 2;
    if (icon.width > 0 || icon.height > 0) {
      frames[portraitImageView_.get()] = {(width - icon.width) / 2, 2, icon.width, icon.height};
      bottom = icon.height + 2;
    }
    if (label.width > 0 || label.height > 0) {
      frames[nameLabel_.get()] = {(width - label.width) / 2, bottom, label.width, label.height};
      bottom += label.height;
    }
    size = {width, bottom + 2};
    setBounds({0, 0, size.width, size.height});
  }
  for (const auto& sub : subviews())
    if (auto it = frames.find(sub.get()); it != frames.end()) sub->setFrame(it->second);
  // The kit centres the view on its point, so moving it up by half its height puts the bottom edge
  // there: -29 for a height of 58.
  setCenterOffset({0, -size.height / 2});
  placeBubble();
}

// Centres the bubble over the view with its lower edge at the callout offset's y. With a zero
// offset, a view 54 wide and a bubble of 120 by 40, the centre is (27, -20), so the bubble covers
// y from -40 to 0, above the bounds. Needs the bubble's size to be set already.
void ZPMapMarkerView::placeBubble() {
  if (!calloutView_) return;
  const CGSize b = calloutView_->bounds().size;
  calloutView_->setCenter({bounds().size.width / 2 + calloutOffset().x, calloutOffset().y - b.height / 2});
}

void ZPMapMarkerView::prepareForReuse() {
  MapServiceAnnotationView::prepareForReuse();
  // Taken off the view before the pointer is dropped, since the superview would otherwise keep the
  // old marker's bubble on show. The empty pointer is what makes setSelected build a new one.
  if (calloutView_) calloutView_->removeFromSuperview();
  calloutView_.reset();
}

void ZPMapMarkerView::setSelected(bool selected, bool animated) {
  // The base class changes the state at the end of this method, so a repeated call stops here and
  // doesn't add the bubble again.
  if (selected == isSelected()) return;
  auto self = selfAs<ZPMapMarkerView>();
  if (selected) {
    auto m = marker();
    // A marker without label, icon and picture for its bubble is selected without one. An existing
    // bubble is shown again as it is; changes made meanwhile have reached it through
    // reloadBubbleLabel.
    if (!calloutView_ && m &&
        (!m->bubble().label.empty() || !m->bubble().icon.empty() || m->bubble().contentImage)) {
      calloutView_ = ZPMapBubbleView::make(weakAs<ZPMapMarkerView>());
      reloadBubble();
    }
    if (calloutView_) addSubview(calloutView_);
  } else if (calloutView_) {
    // Only taken off the view; the pointer stays, so the next selection needs no rebuilding.
    calloutView_->removeFromSuperview();
  }
  MapServiceAnnotationView::setSelected(selected, animated);
}

// The open bubble lies outside the view's own bounds, so without this its taps would miss the
// view. The left and top edges count as inside, the right and bottom ones don't: a bubble from x =
// -33 to 87 takes -33 but not 87.
bool ZPMapMarkerView::pointInside(CGPoint point) const {
  if (MapServiceAnnotationView::pointInside(point)) return true;
  if (!isSelected() || !calloutView_ || !calloutView_->superview()) return false;
  const CGRect f = calloutView_->frame();
  return point.x >= f.origin.x && point.y >= f.origin.y && point.x < f.origin.x + f.size.width &&
         point.y < f.origin.y + f.size.height;
}

// Does nothing before the bubble exists, as setSelected fills a new one from the marker. The
// content picture is set whatever the flags are; with both false that is all that happens, and the
// bubble keeps its size.
void ZPMapMarkerView::reloadBubbleLabel(bool label, bool loadIcon) {
  auto m = marker();
  if (!m || !calloutView_) return;
  const auto& bubble = m->bubble();
  if (loadIcon) calloutView_->setIcon(vantorel_imageWithContentsOfFile(bubble.icon));
  if (label) {
    calloutView_->setText(bubble.label.empty() ? std::nullopt : std::optional(bubble.label));
    calloutView_->setContentImage(bubble.contentImage);
  } else {
    calloutView_->setContentImage(bubble.contentImage);
    if (!loadIcon) return;
  }
  // The order matters: the content must be set before needLayout measures it, and the frame must
  // carry the new size before placeBubble computes the centre from it. The origin of 0, 0 is only
  // provisional.
  const CGSize size = calloutView_->needLayout();
  calloutView_->setFrame({0, 0, size.width, size.height});
  placeBubble();
  calloutView_->setNeedsDisplay();
}

// Drops the script silently when the marker, its map view or the bridge is gone. The marker's
// belongWebview id tells the bridge which page to write to.
void ZPMapMarkerView::write(const std::string& script) const {
  auto m = marker();
  auto mapView = m ? m->belongMapview() : nullptr;
  auto bridge = mapView ? mapView->jsBridge() : nullptr;
  if (bridge) bridge->asyncWriteJavascript(script, m->belongWebview());
}

void ZPMapMarkerView::doClickForEvt() {
  auto m = marker();
  if (!m) return;
  // The UUID lands inside a single-quoted script text, so it goes through quoted first; the page
  // uses it to find the callback to run.
  write(ZPMapScript::format("var args = {type:'markerclick'};        vexo.maps.__bridge__.execCallback('%@', args);",
                            ZPMapScript::quoted(m->UUID())));
}

// Reports under the same UUID as a tap on the marker, so the page tells the two apart by the type
// alone.
void ZPMapMarkerView::click(ZPMapBubbleView&) {
  auto m = marker();
  if (!m) return;
  write(ZPMapScript::format("vexo.maps.__bridge__.execCallback('%@', {type:'bubbleclick'});",
                            ZPMapScript::quoted(m->UUID())));
}
