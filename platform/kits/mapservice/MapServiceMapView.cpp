/*
 * Keeps a camera of centre, zoom and rotation and projects annotations, overlays and the phone's
 * position through it. Camera changes from code go through changeRegion and those from fingers
 * through followGesture; both then call updateAnnotationViews, which makes views for annotations
 * near the viewport and puts views that left into a reuse pool. An annotation is held in an
 * ordered list, an index by address and a grid by place, which must change together. Overlays have
 * no views: drawRect projects them anew at each drawing.
 */
#include "platform/kits/mapservice/MapServiceMapView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/kits/mapservice/MapServiceCircle.h"
#include "platform/kits/mapservice/MapServicePolygon.h"
#include "platform/kits/mapservice/MapServiceAnimatedAnnotation.h"
#include "platform/kits/mapservice/MapServiceAnnotation.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceCoordinateChanges.h"
#include "platform/kits/mapservice/MapServiceCoordinateConverter.h"
#include "platform/kits/mapservice/MapServiceGroundOverlayRenderer.h"
#include "platform/kits/mapservice/MapServiceMapViewDelegate.h"
#include "platform/kits/mapservice/MapServiceMultiColoredPolylineRenderer.h"
#include "platform/kits/mapservice/MapServiceOverlay.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"
#include "platform/kits/mapservice/MapServicePointAnnotation.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchTypes.h"
#include "platform/kits/mapservice/MapServiceWorld.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/location/CLHeading.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/CLLocationManagerDelegate.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// Names the reuse pool of the kit's own pins, used when the delegate supplies no view.
constexpr const char* kDefaultPinIdentifier = "MapServiceDefaultPin";

// A screen vector turned by the map's rotation (clockwise degrees), or back.
CGPoint rotated(CGPoint v, double degrees) {
  // Screen y grows downwards, so positive degrees turn clockwise: (1, 0) turned by 90 becomes (0,
  // 1), straight down. Called with rotation_, it turns a screen offset into a map offset.
  const double a = degrees * kRadiansPerDegree, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

class MapServiceMapView::LocationReceiver : public CLLocationManagerDelegate {
 public:
  explicit LocationReceiver(MapServiceMapView* owner) : owner_(owner) {}
  std::optional<Done> locationManager(CLLocationManager&, const std::vector<std::shared_ptr<CLLocation>>& locations) override {
    // The newest fix comes last; an empty batch has no back() to read.
    if (!locations.empty()) owner_->userLocationReceived(*locations.back());
    return done;
  }
  std::optional<Done> locationManager(CLLocationManager&, const CLHeading& heading) override {
    owner_->userHeadingReceived(heading);
    return done;
  }
  std::optional<Done> locationManager(CLLocationManager&, const NSError& error) override {
    owner_->userLocationFailed(error);
    return done;
  }
  using CLLocationManagerDelegate::locationManager;

 private:
  MapServiceMapView* owner_;
};

MapServiceMapView::MapServiceMapView(const CGRect& frame)
    : UIView(frame), coordinateChanges_(std::make_shared<MapServiceCoordinateChanges>()) {
  // Annotation views may lie partly or wholly outside the bounds, as the area that gets views
  // reaches beyond them. Clipping keeps them from showing over the map's neighbours.
  setClipsToBounds(true);
  setBackgroundColor(UIColor::colorWithRed(0.96, 0.95, 0.92, 1));
}

MapServiceMapView::~MapServiceMapView() {
  // The receiver holds a plain pointer to this map, so the platform manager must let go of it
  // here. There is no manager if the position was never shown.
  if (locationManager_) {
    locationManager_->stopUpdatingLocation();
    locationManager_->setDelegate({});
  }
}

std::shared_ptr<MapServiceMapView> MapServiceMapView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<MapServiceMapView>(frame);
  // The gesture handlers need a weak pointer to the view, which does not exist until make_shared
  // has returned, so this cannot be done in the constructor. A map made by the constructor alone
  // answers no fingers.
  view->installGestures();
  return view;
}

void MapServiceMapView::updatePrivacyShow(int64_t showStatus, int64_t privacyInfo) {
  MapServicePrivacy::shared().updatePrivacyShow(MapServiceKitClass::MapView, showStatus, privacyInfo);
}

void MapServiceMapView::updatePrivacyAgree(int64_t agreeStatus) {
  MapServicePrivacy::shared().updatePrivacyAgree(MapServiceKitClass::MapView, agreeStatus);
}

// ---- camera ---------------------------------------------------------------------------------

void MapServiceMapView::changeRegion(bool animated, bool userAction, const std::function<void()>& change) {
  // The delegate may drop the last reference to the map during its call; this one keeps the map
  // alive to the end.
  auto self = selfAs<MapServiceMapView>();
  if (auto d = liveDelegate()) d->regionWillChangeAnimated(*this, animated, userAction);
  // Runs between the two delegate calls, so the first still sees the old camera and the second the
  // new one. The camera jumps at once; animated is merely passed on to the delegate.
  change();
  // The views of what came into view are there when the delegate hears of the change.
  updateAnnotationViews();
  setNeedsLayout();
  setNeedsDisplay();
  // Looked up again, because the first call or a view request may have replaced or released the
  // delegate.
  if (auto d = liveDelegate()) d->regionDidChangeAnimated(*this, animated, userAction);
}

void MapServiceMapView::setCenterCoordinate(CLLocationCoordinate2D center, bool animated) {
  // An invalid centre would spoil the projection of everything on the map, so it is ignored and
  // the delegate hears nothing.
  if (!CLLocationCoordinate2DIsValid(center)) return;
  changeRegion(animated, false, [&] { center_ = center; });
}

void MapServiceMapView::setZoomLevel(double zoom, bool animated) {
  // NaN compares false with both limits, so the clamp below could not be relied on to stop it. A
  // finite level out of range is brought to the nearest limit, not refused.
  if (!std::isfinite(zoom)) return;
  changeRegion(animated, false, [&] { zoom_ = std::clamp(zoom, minZoomLevel(), maxZoomLevel()); });
}

void MapServiceMapView::setMinZoomLevel(double zoom) {
  if (!std::isfinite(zoom)) return;
  zoom = std::clamp(zoom, 3.0, 19.0);
  // A minimum above the present maximum is ignored. This keeps minZoom_ <= maxZoom_, which
  // std::clamp requires.
  if (zoom > maxZoom_) return;
  minZoom_ = zoom;
  if (zoom_ < minZoom_) setZoomLevel(minZoom_, false);
}

void MapServiceMapView::setMaxZoomLevel(double zoom) {
  if (!std::isfinite(zoom)) return;
  zoom = std::clamp(zoom, 3.0, 19.0);
  if (zoom < minZoom_) return;
  maxZoom_ = zoom;
  // The camera moves only if the new limit excludes its level: lowering the maximum to 12 takes a
  // map at 15 down to 12 and leaves one at 10 alone. Going through setZoomLevel lets the delegate
  // hear of it.
  if (zoom_ > maxZoom_) setZoomLevel(maxZoom_, false);
}

void MapServiceMapView::setUserTrackingMode(int64_t mode, bool) {
  userTrackingMode_ = mode;
  // Before the first fix there is nothing to centre on, so the mode is just stored.
  if (mode != MapServiceUserTrackingModeNone && userLocation_.location)
    setCenterCoordinate(userLocation_.location->coordinate(), true);
}

void MapServiceMapView::setRotationDegree(double degrees, bool animated) {
  if (!std::isfinite(degrees)) return;
  // Brings the angle into 0 up to but not including 360. The inner fmod keeps the sign, so -90
  // stays -90, becomes 270 and remains 270; 450 becomes 90, then 450, then 90 again.
  changeRegion(animated, false, [&] { rotation_ = std::fmod(std::fmod(degrees, 360) + 360, 360); });
}

void MapServiceMapView::setCameraDegree(double degrees, bool animated) {
  if (!std::isfinite(degrees)) return;
  // Kept within 0 to 60. The projection below is flat and does not use it.
  changeRegion(animated, false, [&] { pitch_ = std::clamp(degrees, 0.0, 60.0); });
}

// ---- projection -----------------------------------------------------------------------------

double MapServiceMapView::pointsPerMapPoint() const { return std::exp2(zoom_ - 20); }

// Where coordinates show under the present camera (convertCoordinateToPoint, made once for
// many), and the area whose annotations have views.
struct MapServiceMapView::Projection {
  // The camera's centre on the flat map, where x grows eastwards and y southwards.
  MKMapPoint mid;
  // scale is screen points per map point: 1 at zoom 20, halved with each level below, so 1/8 at
  // zoom 17. cosine and sine belong to the negated rotation.
  double scale, cosine, sine;
  CGPoint middle;
  CGRect area;  // empty while the map has no size: nothing shows
  CGPoint pointOf(CLLocationCoordinate2D coordinate) const {
    // The offset from the centre is scaled to points, turned, and added to the view's middle. With
    // the map rotated by 90, a place 10 points due east has cosine 0 and sine -1, so it lands at
    // (0, -10), straight above the middle.
    const MKMapPoint at = MKMapPointForCoordinate(coordinate);
    const double x = (at.x - mid.x) * scale, y = (at.y - mid.y) * scale;
    return {middle.x + (x * cosine - y * sine), middle.y + (x * sine + y * cosine)};
  }
  // The flat-map rectangle holding the area, a point wider on each side against rounding;
  // a negative size while the area is empty.
  MapServiceMapRect mapRectOfArea() const {
    if (area.size.width <= 0 || area.size.height <= 0) return {{0, 0}, -1, -1};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // Once the map is turned, any of the four corners can be the outermost, so two would not do.
    for (const double px : {CGRectGetMinX(area), CGRectGetMaxX(area)})
      for (const double py : {CGRectGetMinY(area), CGRectGetMaxY(area)}) {
        // The inverse of pointOf: the same cosine and sine with the signs of the sine terms
        // swapped undo the turn, and the division leads back to map points.
        const double dx = px - middle.x, dy = py - middle.y;
        const double x = (dx * cosine + dy * sine) / scale, y = (dy * cosine - dx * sine) / scale;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    const double pad = 1 / scale;
    return {{mid.x + minX - pad, mid.y + minY - pad}, maxX - minX + 2 * pad, maxY - minY + 2 * pad};
  }
};

MapServiceMapView::Projection MapServiceMapView::projection() const {
  const CGRect b = bounds();
  // Negated because the content turns against the camera: rotating the map clockwise to face east
  // brings the east to the top.
  const double a = -rotation_ * kRadiansPerDegree;
  const bool sized = b.size.width > 0 && b.size.height > 0;
  // The negative inset widens the area by kViewMargin on each side, so views are made before their
  // places reach the edge.
  return {MKMapPointForCoordinate(center_), pointsPerMapPoint(), std::cos(a), std::sin(a),
          {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2},
          sized ? CGRectInset(b, -kViewMargin, -kViewMargin) : CGRectZero};
}

CGPoint MapServiceMapView::convertCoordinateToPoint(CLLocationCoordinate2D coordinate, const UIView* toPointToView) const {
  // A null view asks for the map's own coordinates. Each call builds a whole projection, so loops
  // over many places should share one, as updateAnnotationViews does.
  const CGPoint local = projection().pointOf(coordinate);
  return toPointToView ? convertPoint(local, toPointToView) : local;
}

CLLocationCoordinate2D MapServiceMapView::convertPointToCoordinate(CGPoint point, const UIView* toCoordinateFromView) const {
  const CGPoint local = toCoordinateFromView ? convertPointFrom(point, toCoordinateFromView) : point;
  const CGRect b = bounds();
  // Turns by plus rotation_, undoing the projection's minus. On a map rotated by 90, a point 10
  // above the middle is (0, -10) and becomes (10, 0), due east again.
  const CGPoint offset = rotated({local.x - b.origin.x - b.size.width / 2, local.y - b.origin.y - b.size.height / 2},
                                 rotation_);
  const MKMapPoint mid = MKMapPointForCoordinate(center_);
  const double scale = pointsPerMapPoint();
  return MKCoordinateForMapPoint({mid.x + offset.x / scale, mid.y + offset.y / scale});
}

MapServiceMapRect MapServiceMapView::visibleMapRect() const {
  const CGRect b = bounds();
  // The result is an upright rectangle around the viewport, so a turned map gives one larger than
  // what shows: a 100 by 100 view at zoom 19 covers 200 by 200 map points, but at 45 degrees the
  // rectangle is about 283 by 283.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (CGPoint corner : {CGPoint{b.origin.x, b.origin.y}, CGPoint{b.origin.x + b.size.width, b.origin.y},
                         CGPoint{b.origin.x, b.origin.y + b.size.height},
                         CGPoint{b.origin.x + b.size.width, b.origin.y + b.size.height}}) {
    const CGPoint offset =
        rotated({corner.x - b.origin.x - b.size.width / 2, corner.y - b.origin.y - b.size.height / 2}, rotation_);
    const MKMapPoint mid = MKMapPointForCoordinate(center_);
    const double x = mid.x + offset.x / pointsPerMapPoint(), y = mid.y + offset.y / pointsPerMapPoint();
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return {{minX, minY}, maxX - minX, maxY - minY};
}

double MapServiceMapView::metersPerPointForZoomLevel(double zoomLevel) const {
  // The world is 256 points wide at zoom 0 and doubles with each level. The cosine allows for the
  // projection's stretch away from the equator: with the centre at latitude 60 a point covers half
  // the metres it does at the equator.
  const double circumference = 2 * std::numbers::pi * kCLLocationEarthRadius;
  return circumference * std::cos(center_.latitude * kRadiansPerDegree) / (256 * std::exp2(zoomLevel));
}

// ---- annotations ----------------------------------------------------------------------------

const std::vector<std::shared_ptr<MapServiceAnnotation>>& MapServiceMapView::annotations() const {
  // The order is kept in a linked list and copied into a vector when first asked for after a
  // change. A reference from an earlier call sees its contents replaced then, so take a copy
  // before adding or removing while walking it.
  if (annotationListStale_) {
    annotationList_.assign(annotationOrder_.begin(), annotationOrder_.end());
    annotationListStale_ = false;
  }
  return annotationList_;
}

void MapServiceMapView::addAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation) {
  // A second adding is ignored, so an annotation has one entry in each structure.
  if (!annotation || annotationIndex_.count(annotation.get())) return;
  annotationOrder_.push_back(annotation);
  // The entry keeps the list position, which stays valid as neighbours come and go and lets
  // removal skip a search. The growing number records the order of adding, by which views are
  // later sorted.
  auto& placed =
      annotationIndex_.emplace(annotation.get(), Placed{std::prev(annotationOrder_.end()), nextAnnotationOrder_++, {}})
          .first->second;
  annotationListStale_ = true;
  // Listening first, so a move from here on reaches the grid.
  auto* point = dynamic_cast<MapServicePointAnnotation*>(annotation.get());
  const bool heard = point && point->listenForCoordinateChanges(coordinateChanges_);
  placed.slot.annotation = annotation.get();
  // The last argument marks annotations that cannot report their moves, because coordinateChanges_
  // will never name them to the grid.
  annotationGrid_.insert(placed.slot, MKMapPointForCoordinate(annotation->coordinate()), !heard);
  if (auto moving = std::dynamic_pointer_cast<MapServiceAnimatedAnnotation>(annotation)) {
    // A moving annotation takes its view along, into view and out of it.
    std::weak_ptr<MapServiceMapView> weak = selfAs<MapServiceMapView>();
    // The map holds the annotation and the annotation holds this observer; a strong pointer to the
    // map would close a cycle and keep both alive.
    moving->setStepObserver([weak](MapServiceAnimatedAnnotation& a) {
      if (auto self = weak.lock()) self->annotationStepped(a);
    });
  }
  // An annotation already in the area gets its view now, without waiting for a camera change or a
  // layout.
  updateAnnotationView(annotation, projection());
}

void MapServiceMapView::annotationStepped(MapServiceAnimatedAnnotation& moving) {
  auto found = annotationIndex_.find(&moving);
  // A step of an annotation that is not on this map changes nothing.
  if (found == annotationIndex_.end()) return;
  fileMovedAnnotations();  // so a long move between camera changes does not pile up its steps
  updateAnnotationView(*found->second.at, projection());
  // The whole view turns to the heading.
  if (auto view = viewForAnnotation(*found->second.at))
    view->setTransform(CGAffineTransformMakeRotation(moving.movingHeading() * kRadiansPerDegree));
}

void MapServiceMapView::updateAnnotationView(const std::shared_ptr<MapServiceAnnotation>& annotation,
                                             const Projection& projection) {
  const CGPoint at = projection.pointOf(annotation->coordinate());
  // Coming and going have different tests. A view is made once the point itself lies in the area,
  // but dropped only when the point and the view's whole frame are outside it and the view is not
  // selected.
  const bool near = CGRectContainsPoint(projection.area, at);
  auto found = annotationViews_.find(annotation.get());
  if (found == annotationViews_.end()) {
    if (near) addAnnotationView(annotation);
    return;
  }
  auto& view = *found->second;
  // Must come before the test for leaving, which reads the frame that this moves.
  view.setCenter({at.x + view.centerOffset().x, at.y + view.centerOffset().y});
  // Kept while any of it still shows near the viewport, so a view does not come and go at the edge.
  if (!near && !view.isSelected() && !CGRectIntersectsRect(projection.area, view.frame())) removeAnnotationView(annotation);
}

void MapServiceMapView::fileMovedAnnotations() {
  // The addresses noted may belong to annotations since removed, so each is looked up in the index
  // before it is dereferenced.
  for (const MapServiceAnnotation* moved : coordinateChanges_->take())
    if (auto found = annotationIndex_.find(moved); found != annotationIndex_.end())
      annotationGrid_.move(found->second.slot, MKMapPointForCoordinate(moved->coordinate()));
}

void MapServiceMapView::updateAnnotationViews() {
  const Projection p = projection();
  // Comes before the grid is searched: an annotation still filed under its old place would be
  // missed at its new one.
  fileMovedAnnotations();
  // Only annotations near the area can come into it, and only those with views leave it: in
  // the order they were added, as the views stack in the order they are made.
  std::vector<std::pair<uint64_t, std::shared_ptr<MapServiceAnnotation>>> visited;
  // Only collects. Updating a view can add to or erase from annotationViews_, which must not
  // happen while the loop below walks it. The phone's position has a view but no index entry, so
  // it is passed over here.
  const auto visit = [&](const MapServiceAnnotation* a) {
    if (auto found = annotationIndex_.find(a); found != annotationIndex_.end())
      visited.emplace_back(found->second.order, *found->second.at);
  };
  annotationGrid_.forEachNear(p.mapRectOfArea(), visit);
  for (const auto& [a, view] : annotationViews_) visit(a);
  // An annotation that is near and already has a view was collected twice. Sorting puts the two
  // side by side, which std::unique needs.
  std::sort(visited.begin(), visited.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  visited.erase(
      std::unique(visited.begin(), visited.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
      visited.end());
  for (const auto& [order, a] : visited) updateAnnotationView(a, p);
}

void MapServiceMapView::addAnnotationView(const std::shared_ptr<MapServiceAnnotation>& annotation) {
  std::shared_ptr<MapServiceAnnotationView> view;
  // The delegate's view is preferred; null from it, or no delegate, leads to the kit's pin.
  if (auto d = liveDelegate()) view = d->viewForAnnotation(*this, annotation);
  if (!view) {
    view = dequeueReusableAnnotationViewWithIdentifier(kDefaultPinIdentifier);
    if (!view) {
      view = MapServiceAnnotationView::initWithAnnotation(annotation, kDefaultPinIdentifier);
      view->setBounds({0, 0, 16, 24});
      view->setBackgroundColor(UIColor::colorWithRed(0.9, 0.2, 0.2, 1));
      // Half the pin's height of 24, upwards, so that its lower edge rests on the coordinate.
      view->setCenterOffset({0, -12});
    }
  }
  // A view from the pool may still carry the annotation it last stood for.
  view->setAnnotation(annotation);
  annotationViews_[annotation.get()] = view;
  // Views come and go as the map moves: each new one goes above the other annotation views
  // but under the phone's position and under what the app put on the map (controls).
  const bool isUser = annotation == userLocationAnnotation_;
  // The position's view is passed over when searching for the topmost annotation view, so others
  // go beneath it. When the position's own view is being added there is nothing to pass over, and
  // it goes on top.
  auto user = isUser ? nullptr : viewForAnnotation(userLocationAnnotation_);
  // The delegate may return a view that is already on the map. It is taken out before the search,
  // as removing it later would shift the index found.
  if (view->superview().get() == this) view->removeFromSuperview();
  const auto& views = subviews();
  size_t at = 0;
  // Searches from the top down. With subviews pin A, pin B, position, button, the search skips the
  // button and the position and stops at B, so the new view goes in at index 2. Without other
  // annotation views it goes to the bottom.
  for (size_t i = views.size(); i-- > 0;) {
    if (views[i] == user || !std::dynamic_pointer_cast<MapServiceAnnotationView>(views[i])) continue;
    at = i + 1;
    break;
  }
  insertSubview(view, at);
  placeAnnotationView(*view);
}

void MapServiceMapView::addAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations) {
  // Makes room once for the whole batch, so the index does not have to grow step by step.
  annotationIndex_.reserve(annotationIndex_.size() + annotations.size());
  for (const auto& a : annotations) addAnnotation(a);
}

void MapServiceMapView::removeAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation) {
  auto found = annotation ? annotationIndex_.find(annotation.get()) : annotationIndex_.end();
  if (found == annotationIndex_.end()) return;
  // The grid entry goes first, because its slot lives inside the index entry that is erased two
  // lines below. The list position is read from the same entry.
  annotationGrid_.erase(found->second.slot);
  annotationOrder_.erase(found->second.at);
  annotationIndex_.erase(found);
  annotationListStale_ = true;
  // Cuts the annotation's ties to this map, so that its later moves and steps no longer arrive
  // here.
  releaseAnnotation(*annotation);
  removeAnnotationView(annotation);
}

void MapServiceMapView::releaseAnnotation(MapServiceAnnotation& annotation) {
  if (auto* point = dynamic_cast<MapServicePointAnnotation*>(&annotation))
    point->stopListeningForCoordinateChanges(coordinateChanges_.get());
  if (auto* moving = dynamic_cast<MapServiceAnimatedAnnotation*>(&annotation)) moving->setStepObserver(nullptr);
}

void MapServiceMapView::removeAnnotationView(const std::shared_ptr<MapServiceAnnotation>& annotation) {
  auto found = annotationViews_.find(annotation.get());
  if (found == annotationViews_.end()) return;
  // Keeps the view alive after its entry is erased, until it is cleared and pooled.
  auto view = found->second;
  annotationViews_.erase(found);
  // Deselected directly, not through deselectAnnotation, so the map does not send the delegate a
  // didDeselect call for a view that merely left.
  view->setSelected(false, false);
  // The heading the kit gave a moving annotation's view is not the next annotation's.
  if (dynamic_cast<MapServiceAnimatedAnnotation*>(annotation.get())) view->setTransform(CGAffineTransformIdentity);
  view->removeFromSuperview();
  // A view without an identifier could not be asked for again, so it is let go.
  if (!view->reuseIdentifier().empty()) reusePool_[view->reuseIdentifier()].push_back(view);
}

void MapServiceMapView::removeAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations) {
  size_t named = 0;
  // The whole index can be meant only if the list is at least as long. The leaving mark counts a
  // repeated annotation once: with three on the map, the list A, A, B names two, not three.
  if (annotations.size() >= annotationIndex_.size())
    for (const auto& a : annotations)
      if (auto found = a ? annotationIndex_.find(a.get()) : annotationIndex_.end();
          found != annotationIndex_.end() && !found->second.leaving)
        found->second.leaving = true, ++named;
  // Marks set above do no harm here, because each marked entry is removed by this loop.
  if (named < annotationIndex_.size()) {
    for (const auto& a : annotations) removeAnnotation(a);
    return;
  }
  // Every one goes: the index, the grid and the order are dropped whole instead of searched
  // and unlinked entry by entry. The order holds the annotations until their views have left.
  for (const auto& [key, placed] : annotationIndex_) releaseAnnotation(**placed.at);
  annotationIndex_.clear();
  annotationGrid_.clear();
  const auto order = std::move(annotationOrder_);
  annotationOrder_.clear();
  annotationListStale_ = true;
  // The phone's position may have a view in the same table but is not among the annotations. If
  // its view is the only one, no annotation has any and the loop is skipped.
  if (annotationViews_.size() > (viewForAnnotation(userLocationAnnotation_) ? 1u : 0u))
    for (const auto& a : annotations) removeAnnotationView(a);
}

std::shared_ptr<MapServiceAnnotationView> MapServiceMapView::viewForAnnotation(
    const std::shared_ptr<MapServiceAnnotation>& a) const {
  auto found = a ? annotationViews_.find(a.get()) : annotationViews_.end();
  return found == annotationViews_.end() ? nullptr : found->second;
}

std::shared_ptr<MapServiceAnnotationView> MapServiceMapView::dequeueReusableAnnotationViewWithIdentifier(
    std::string_view identifier) {
  auto pool = reusePool_.find(identifier);
  if (pool == reusePool_.end() || pool->second.empty()) return nullptr;
  auto view = pool->second.back();
  // Out of the pool before it is handed over, so one view cannot stand for two annotations.
  pool->second.pop_back();
  view->prepareForReuse();
  return view;
}

size_t MapServiceMapView::TEST_pooledViews(std::string_view identifier) const {
  auto pool = reusePool_.find(identifier);
  return pool == reusePool_.end() ? 0 : pool->second.size();
}

void MapServiceMapView::selectAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation, bool animated) {
  auto view = viewForAnnotation(annotation);
  // An annotation without a view cannot be selected, so one far from the viewport is ignored, as
  // is one already selected.
  if (!view || view->isSelected()) return;
  // One selection at a time: the delegate hears of the old one's end before the new one's start.
  // The loop walks a copy, so deselecting does not disturb it.
  for (const auto& other : selectedAnnotations()) deselectAnnotation(other, animated);
  view->setSelected(true, animated);
  if (auto d = liveDelegate()) d->didSelectAnnotationView(*this, *view);
}

void MapServiceMapView::deselectAnnotation(const std::shared_ptr<MapServiceAnnotation>& annotation, bool animated) {
  auto view = viewForAnnotation(annotation);
  if (!view || !view->isSelected()) return;
  view->setSelected(false, animated);
  if (auto d = liveDelegate()) d->didDeselectAnnotationView(*this, *view);
}

std::vector<std::shared_ptr<MapServiceAnnotation>> MapServiceMapView::selectedAnnotations() const {
  // Only annotations with views can be selected: the views are the few near the viewport.
  std::vector<std::pair<uint64_t, std::shared_ptr<MapServiceAnnotation>>> selected;
  for (const auto& [key, view] : annotationViews_) {
    // The phone's position is not in the index, so it is never listed, even with its view
    // selected.
    auto placed = annotationIndex_.find(key);
    if (placed != annotationIndex_.end() && view->isSelected()) selected.emplace_back(placed->second.order, *placed->second.at);
  }
  std::sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<MapServiceAnnotation>> out;
  for (auto& [order, a] : selected) out.push_back(std::move(a));
  return out;
}

void MapServiceMapView::showAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations,
                                        bool animated) {
  showAnnotations(annotations, UIEdgeInsetsZero, animated);
}

void MapServiceMapView::showAnnotations(const std::vector<std::shared_ptr<MapServiceAnnotation>>& annotations,
                                        UIEdgeInsets insets, bool animated) {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const auto& a : annotations) {
    if (!a || !CLLocationCoordinate2DIsValid(a->coordinate())) continue;
    const MKMapPoint p = MKMapPointForCoordinate(a->coordinate());
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // Still infinite when no annotation had a valid coordinate; the camera then stays where it is
  // and the delegate hears nothing.
  if (!std::isfinite(minX)) return;
  const CGRect b = bounds();
  const double width = b.size.width - insets.left - insets.right, height = b.size.height - insets.top - insets.bottom;
  const MKMapPoint mid{(minX + maxX) / 2, (minY + maxY) / 2};
  // Used as it stands for a single place, or when the insets leave no room: there is no spread to
  // fit.
  double zoom = maxZoom_;
  if (width > 0 && height > 0 && (maxX > minX || maxY > minY)) {
    // The zoom at which the spread fits; the kit keeps whole and half levels apart from nothing.
    const double fit = std::min(maxX > minX ? width / (maxX - minX) : INFINITY, maxY > minY ? height / (maxY - minY) : INFINITY);
    // Undoes pointsPerMapPoint: 3200 map points across 400 points give 1/8, whose logarithm is -3,
    // so zoom 17.
    zoom = std::log2(fit) + 20;
  }
  // Taken from the clamped zoom, because the shift below must suit the level that will really be
  // shown.
  const double scale = std::exp2(std::clamp(zoom, minZoom_, maxZoom_) - 20);
  // The insets move the middle of what shows away from the view's middle.
  const CGPoint shift = rotated({(insets.right - insets.left) / 2 / scale, (insets.bottom - insets.top) / 2 / scale}, rotation_);
  changeRegion(animated, false, [&] {
    zoom_ = std::clamp(zoom, minZoom_, maxZoom_);
    center_ = MKCoordinateForMapPoint({mid.x + shift.x, mid.y + shift.y});
  });
}

void MapServiceMapView::placeAnnotationView(MapServiceAnnotationView& view) const {
  auto annotation = view.annotation();
  if (!annotation) return;
  const CGPoint at = convertCoordinateToPoint(annotation->coordinate(), nullptr);
  view.setCenter({at.x + view.centerOffset().x, at.y + view.centerOffset().y});
}

void MapServiceMapView::layoutSubviews() {
  updateAnnotationViews();
  // updateAnnotationViews skips the position's annotation, so its view has to be placed
  // separately.
  if (userLocationAnnotation_)
    if (auto view = viewForAnnotation(userLocationAnnotation_)) placeAnnotationView(*view);
}

void MapServiceMapView::didMoveToSuperview() {
  // Also called when the map is taken out of its superview, hence the second test. Loading is
  // reported once in the map's life, even if it moves to another parent.
  if (loadReported_ || !superview()) return;
  loadReported_ = true;
  // The tiles come on a later turn; without the privacy consent the kit serves none.
  DispatchQueue::main()->async([weak = std::weak_ptr<MapServiceMapView>(selfAs<MapServiceMapView>())] {
    // Map, delegate and consent are looked up when the turn comes, so consent agreed just after
    // the map was added still counts.
    auto self = weak.lock();
    auto d = self ? self->liveDelegate() : nullptr;
    if (!d) return;
    if (MapServicePrivacy::shared().serviceAllowed(MapServiceKitClass::MapView)) {
      d->mapViewDidFinishLoadingMap(*self);
    } else {
      d->mapViewDidFailLoadingMap(*self, NSError::make("MapServiceErrorDomain", 555570, "privacy consent not declared"));
    }
  });
}

// ---- overlays -------------------------------------------------------------------------------

void MapServiceMapView::addOverlay(const std::shared_ptr<MapServiceOverlay>& overlay, int64_t level) {
  // insertOverlay limits the index to the list's length, so SIZE_MAX means the end.
  insertOverlay(overlay, SIZE_MAX, level);
}

void MapServiceMapView::addOverlays(const std::vector<std::shared_ptr<MapServiceOverlay>>& overlays, int64_t level) {
  for (const auto& o : overlays) addOverlay(o, level);
}

void MapServiceMapView::insertOverlay(const std::shared_ptr<MapServiceOverlay>& overlay, size_t atIndex, int64_t level) {
  // An overlay can be on the map once, whatever the level. Looking for its renderer is not enough,
  // as an overlay the delegate gave none has a null one; the lists are searched too.
  if (!overlay || rendererForOverlay(overlay) || std::count_if(overlays_.begin(), overlays_.end(), [&](const auto& l) {
        return std::any_of(l.second.begin(), l.second.end(), [&](const PlacedOverlay& p) { return p.overlay == overlay; });
      }))
    return;
  std::shared_ptr<MapServiceOverlayRenderer> renderer;
  // Asked for once, at adding, and kept. Without a renderer the overlay is listed in overlays()
  // but not drawn.
  if (auto d = liveDelegate()) renderer = d->rendererForOverlay(*this, overlay);
  auto& list = overlays_[level];
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(atIndex, list.size())), {overlay, renderer});
  setNeedsDisplay();
}

void MapServiceMapView::removeOverlay(const std::shared_ptr<MapServiceOverlay>& overlay) {
  // The caller does not name the level, so each one is searched.
  for (auto& [level, list] : overlays_)
    list.erase(std::remove_if(list.begin(), list.end(), [&](const PlacedOverlay& p) { return p.overlay == overlay; }),
               list.end());
  setNeedsDisplay();
}

void MapServiceMapView::removeOverlays(const std::vector<std::shared_ptr<MapServiceOverlay>>& overlays) {
  for (const auto& o : overlays) removeOverlay(o);
}

std::vector<std::shared_ptr<MapServiceOverlay>> MapServiceMapView::overlays() const {
  std::vector<std::shared_ptr<MapServiceOverlay>> out;
  for (const auto& [level, list] : overlays_)
    for (const auto& p : list) out.push_back(p.overlay);
  return out;
}

std::vector<std::shared_ptr<MapServiceOverlay>> MapServiceMapView::overlaysInLevel(int64_t level) const {
  std::vector<std::shared_ptr<MapServiceOverlay>> out;
  if (auto found = overlays_.find(level); found != overlays_.end())
    for (const auto& p : found->second) out.push_back(p.overlay);
  return out;
}

std::shared_ptr<MapServiceOverlayRenderer> MapServiceMapView::rendererForOverlay(
    const std::shared_ptr<MapServiceOverlay>& overlay) const {
  // Null has two meanings here: the overlay is not on the map, or it has no renderer.
  for (const auto& [level, list] : overlays_)
    for (const auto& p : list)
      if (p.overlay == overlay) return p.renderer;
  return nullptr;
}

void MapServiceMapView::drawRect(CGContext& context, CGRect) {
  // Each overlay in drawing order: lines as strokes, polygons and circles filled and outlined;
  // the position's accuracy under them all.
  std::vector<PlacedOverlay> drawn;
  if (accuracyCircle_.renderer) drawn.push_back(accuracyCircle_);
  for (const auto& [level, list] : overlays_) drawn.insert(drawn.end(), list.begin(), list.end());
  for (const auto& placed : drawn) {
    if (!placed.renderer) continue;
    if (auto ground = std::dynamic_pointer_cast<MapServiceGroundOverlay>(placed.overlay)) {
      // The picture over its rectangle, not an outline.
      auto renderer = std::dynamic_pointer_cast<MapServiceGroundOverlayRenderer>(placed.renderer);
      if (!ground->icon() || !ground->icon()->CGImage() || !ground->isDrawn()) continue;
      // The rectangle is stored by its north-east and south-west corners; crossing their latitudes
      // and longitudes gives the other two, which with north up are the top left and bottom right.
      const CGPoint nw = convertCoordinateToPoint({ground->northEast().latitude, ground->southWest().longitude}, nullptr);
      const CGPoint se = convertCoordinateToPoint({ground->southWest().latitude, ground->northEast().longitude}, nullptr);
      // The layer fades the finished picture as one. The overlay's and the renderer's alpha
      // multiply, so 0.5 and 0.5 give 0.25.
      context.beginTransparencyLayer((renderer ? renderer->alpha() : 1) * ground->alpha());
      context.drawImage(*ground->icon()->CGImage(), {nw.x, nw.y, se.x - nw.x, se.y - nw.y});
      context.endTransparencyLayer();
      continue;
    }
    const auto points = placed.overlay->coordinates();
    const auto& r = *placed.renderer;
    auto colour = [](const UIColor& c) { return CGColor{c.red, c.green, c.blue, c.alpha}; };
    // Lines are drawn at least one point wide. Polygons and circles use the plain width instead,
    // where 0 means no outline.
    const double w = std::max(1.0, r.lineWidth());
    if (auto circle = std::dynamic_pointer_cast<MapServiceCircle>(placed.overlay)) {
      // A circle of metres: its radius in points at the centre's latitude.
      const CGPoint c = convertCoordinateToPoint(circle->coordinate(), nullptr);
      // Metres divided by metres per point: 100 metres at 0.5 metres per point make 200 points.
      const double radius = circle->radius() / metersPerPointForZoomLevel(zoom_);
      CGPath path;
      CGPathAddArc(path, c.x, c.y, radius, 0, 2 * std::numbers::pi, false);
      CGPathCloseSubpath(path);
      context.fillPath(path, colour(r.fillColor()));
      if (r.lineWidth() > 0) context.strokePath(path, colour(r.strokeColor()), r.lineWidth());
      continue;
    }
    std::vector<CGPoint> screen;
    for (const auto& p : points) screen.push_back(convertCoordinateToPoint(p, nullptr));
    // One point makes neither a line nor an area. Circles, which need just a centre, were handled
    // above.
    if (screen.size() < 2) continue;
    if (std::dynamic_pointer_cast<MapServicePolygon>(placed.overlay)) {
      CGPath path;
      CGPathAddLines(path, screen);
      CGPathCloseSubpath(path);
      context.fillPath(path, colour(r.fillColor()));
      if (r.lineWidth() > 0) context.strokePath(path, colour(r.strokeColor()), r.lineWidth());
      continue;
    }
    // Lines stretch by stretch, each in its style's colour.
    auto multi = std::dynamic_pointer_cast<MapServiceMultiColoredPolylineRenderer>(placed.renderer);
    auto multiLine = std::dynamic_pointer_cast<MapServiceMultiPolyline>(placed.overlay);
    for (size_t i = 1; i < screen.size(); ++i) {
      // Stretch i - 1 joins points i - 1 and i, so four points have stretches 0 to 2. Styles apply
      // when renderer and overlay are both of the multi-coloured kind; otherwise one colour serves
      // the whole line.
      const UIColor stroke = multi && multiLine ? multi->colorOfStyle(multiLine->styleOfStretch(i - 1)) : r.strokeColor();
      CGPath path;
      CGPathMoveToPoint(path, screen[i - 1].x, screen[i - 1].y);
      CGPathAddLineToPoint(path, screen[i].x, screen[i].y);
      // Each stretch is a stroke of its own, so the round caps are what closes the gaps at the
      // bends.
      context.strokePath(path, colour(stroke), w, CGLineCap::Round);
    }
  }
}

// ---- the phone's position -------------------------------------------------------------------

void MapServiceMapView::setShowsUserLocation(bool on) {
  if (on == showsUserLocation_) return;
  // Set before anything is stopped: fixes and headings that still arrive are dropped by this flag.
  showsUserLocation_ = on;
  if (!on) {
    if (locationManager_) locationManager_->stopUpdatingLocation(), locationManager_->stopUpdatingHeading();
    userLocation_.updating = false;
    if (userLocationAnnotation_) removeAnnotationView(userLocationAnnotation_);
    accuracyCircle_ = {};
    return;
  }
  // Made at the first switching on and kept afterwards, so a map that never shows the position has
  // no location manager.
  if (!locationManager_) {
    locationReceiver_ = std::make_shared<LocationReceiver>(this);
    locationManager_ = std::make_shared<CLLocationManager>();
    locationManager_->setDelegate(locationReceiver_);
  }
  if (CLLocationManager::authorizationStatus() == kCLAuthorizationStatusNotDetermined) {
    auto d = liveDelegate();
    // The delegate may ask in its own way with the manager it is given. If it is absent or its
    // answer tests false, the kit asks for permission while in use.
    if (!d || !d->mapViewRequireLocationAuth(*locationManager_)) locationManager_->requestWhenInUseAuthorization();
  }
  userLocation_.updating = true;
  locationManager_->startUpdatingLocation();
  locationManager_->startUpdatingHeading();
}

std::shared_ptr<MapServiceAnnotationView> MapServiceMapView::userLocationView() const {
  return viewForAnnotation(userLocationAnnotation_);
}

void MapServiceMapView::userHeadingReceived(const CLHeading& heading) {
  if (!showsUserLocation_) return;
  userLocation_.heading = heading;
  auto self = selfAs<MapServiceMapView>();
  // Passes false where a new position passes true, so the delegate can tell a turn from a move.
  if (auto d = liveDelegate()) d->didUpdateUserLocation(*this, userLocation_, false);
}

void MapServiceMapView::userLocationReceived(const CLLocation& wgs84) {
  if (!showsUserLocation_) return;
  // The map works in GCJ-02; a raw WGS-84 fix in mainland China would show hundreds of metres off.
  const auto gcj = MapServiceCoordinateConverter::gcj02FromWGS84(wgs84.coordinate());
  userLocation_.location = std::make_shared<CLLocation>(gcj, wgs84.altitude(), wgs84.horizontalAccuracy(),
                                                        wgs84.verticalAccuracy(), wgs84.course(), wgs84.speed(),
                                                        wgs84.timestamp());
  userLocation_.updating = true;
  auto self = selfAs<MapServiceMapView>();
  // The position's own annotation, outside annotations(): the delegate may give it a view.
  if (!userLocationAnnotation_) userLocationAnnotation_ = std::make_shared<MapServiceUserLocationAnnotation>();
  userLocationAnnotation_->setCoordinate(gcj);
  // The same annotation serves each fix, so its view is moved, not made anew. Unlike the others it
  // gets a view even when it lies far outside the viewport.
  if (auto view = viewForAnnotation(userLocationAnnotation_)) placeAnnotationView(*view);
  else addAnnotationView(userLocationAnnotation_);
  accuracyCircle_ = {};
  // Zero or a negative accuracy gives no usable radius, so the old circle is dropped without a new
  // one.
  if (wgs84.horizontalAccuracy() > 0) {
    accuracyCircle_.overlay = std::make_shared<MapServiceUserLocationAccuracyCircle>(gcj, wgs84.horizontalAccuracy());
    if (auto d = liveDelegate()) accuracyCircle_.renderer = d->rendererForOverlay(*this, accuracyCircle_.overlay);
  }
  setNeedsDisplay();
  if (auto d = liveDelegate()) d->didUpdateUserLocation(*this, userLocation_, true);
}

void MapServiceMapView::userLocationFailed(const NSError& error) {
  auto self = selfAs<MapServiceMapView>();
  // A failure is just passed on: showing stays switched on and the last position stays on the map.
  if (auto d = liveDelegate()) d->didFailToLocateUserWithError(*this, error);
}

// ---- fingers --------------------------------------------------------------------------------

void MapServiceMapView::installGestures() {
  // The map owns its recognizers and they own these handlers, so a strong pointer here would keep
  // the map alive for good.
  std::weak_ptr<MapServiceMapView> weak = selfAs<MapServiceMapView>();
  auto pan = UIGestureRecognizer::initWithTarget<UIPanGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(r);
  });
  auto pinch = UIGestureRecognizer::initWithTarget<UIPinchGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePinch(r);
  });
  auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleTap(r);
  });
  auto rotation = UIGestureRecognizer::initWithTarget<UIRotationGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleRotation(r);
  });
  addGestureRecognizer(pan);
  addGestureRecognizer(pinch);
  addGestureRecognizer(rotation);
  addGestureRecognizer(tap);
}

// A gesture of the user's fingers: will-calls as it begins, the camera change as it goes on,
// did-calls as it ends.
void MapServiceMapView::followGesture(UIGestureRecognizer& recognizer, const UserCall& will, const UserCall& did,
                                      const std::function<void()>& begin, const std::function<void()>& change) {
  auto self = selfAs<MapServiceMapView>();
  switch (recognizer.state()) {
    case UIGestureRecognizerState::Began:
      // Notes the camera the gesture starts from, before the delegate can change it. Later steps
      // are reckoned from this start, not from the step before, so rounding does not add up.
      begin();
      if (auto d = liveDelegate()) d->regionWillChangeAnimated(*this, false, true);
      if (auto d = liveDelegate()) will(*d);
      [[fallthrough]];
    case UIGestureRecognizerState::Changed:
      // Applied directly rather than through changeRegion, which would send the delegate a will
      // and a did call for each small movement.
      change();
      updateAnnotationViews();
      setNeedsLayout();
      setNeedsDisplay();
      break;
    case UIGestureRecognizerState::Ended:
    // A cancelled gesture leaves the camera where it got to and is reported like a finished one.
    case UIGestureRecognizerState::Cancelled:
      if (auto d = liveDelegate()) d->regionDidChangeAnimated(*this, false, true);
      if (auto d = liveDelegate()) did(*d);
      break;
    default:
      break;
  }
}

void MapServiceMapView::handlePan(UIGestureRecognizer& recognizer) {
  if (!scrollEnabled_) return;
  auto& pan = static_cast<UIPanGestureRecognizer&>(recognizer);
  followGesture(
      recognizer, [this](MapServiceMapViewDelegate& d) { d.mapWillMoveByUser(*this, true); },
      [this](MapServiceMapViewDelegate& d) { d.mapDidMoveByUser(*this, true); },
      [this] { panStart_ = MKMapPointForCoordinate(center_); },
      [this, &pan] {
        // The finger's path is given in screen directions and must be turned into map directions
        // first.
        const CGPoint moved = rotated(pan.translationInView(this), rotation_);
        const double scale = pointsPerMapPoint();
        // The content follows the finger, so the centre moves the opposite way: at zoom 17 with
        // north up, a drag of 10 points to the right moves it 80 map points west.
        center_ = MKCoordinateForMapPoint({panStart_.x - moved.x / scale, panStart_.y - moved.y / scale});
      });
}

void MapServiceMapView::handlePinch(UIGestureRecognizer& recognizer) {
  if (!zoomEnabled_) return;
  auto& pinch = static_cast<UIPinchGestureRecognizer&>(recognizer);
  followGesture(
      recognizer, [this](MapServiceMapViewDelegate& d) { d.mapWillZoomByUser(*this, true); },
      [this](MapServiceMapViewDelegate& d) { d.mapDidZoomByUser(*this, true); }, [this] { pinchStartZoom_ = zoom_; },
      [this, &pinch] {
        // The logarithm needs a positive number. Fingers spread to twice their distance, scale 2,
        // add one level; half the distance takes one away.
        if (pinch.scale() > 0)
          zoom_ = std::clamp(pinchStartZoom_ + std::log2(pinch.scale()), minZoomLevel(), maxZoomLevel());
      });
}

void MapServiceMapView::handleRotation(UIGestureRecognizer& recognizer) {
  if (!rotateEnabled_) return;
  auto& turn = static_cast<UIRotationGestureRecognizer&>(recognizer);
  // The delegate gets no call of its own for turning; followGesture still reports the region
  // change.
  auto none = [](MapServiceMapViewDelegate&) {};
  followGesture(recognizer, none, none, [this] { rotationStart_ = rotation_; },
                [this, &turn] {
                  // Fingers turning clockwise turn the map with them: its north turns clockwise.
                  const double degrees = rotationStart_ - turn.rotation() / kRadiansPerDegree;
                  // Starting at 10, a clockwise turn of 30 degrees gives -20, which is brought
                  // into range as 340.
                  rotation_ = std::fmod(std::fmod(degrees, 360) + 360, 360);
                });
}

void MapServiceMapView::handleTap(UIGestureRecognizer& recognizer) {
  if (recognizer.state() != UIGestureRecognizerState::Recognized) return;
  auto self = selfAs<MapServiceMapView>();
  const CGPoint at = recognizer.locationInView(this);
  const auto& views = subviews();
  // Later subviews lie on top, so walking backwards finds the one the user sees under the finger.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto view = std::dynamic_pointer_cast<MapServiceAnnotationView>(*it);
    // The view's hit test: parts of it that stick out (bubbles, labels) count too.
    if (!view || view->isHidden() || !view->hitTest(view->convertPointFrom(at, this))) continue;
    // Sent for each tap, even on a view already selected, for which selectAnnotation then does
    // nothing.
    if (auto d = liveDelegate()) d->didAnnotationViewTapped(*this, *view);
    selectAnnotation(view->annotation(), true);
    return;
  }
  // A tap beside the annotations ends the selection, whatever it goes on to hit.
  for (const auto& selected : selectedAnnotations()) deselectAnnotation(selected, true);
  // Places can be touched only while their labels show.
  if (touchPOIEnabled_ && showsLabels_) {
    std::vector<MapServiceTouchPoi> touched;
    for (const auto& poi : MapServiceWorld::shared().pois()) {
      const CLLocationCoordinate2D c{poi.location.latitude, poi.location.longitude};
      const CGPoint p = convertCoordinateToPoint(c, nullptr);
      // Measured in screen points, so the target is equally large at each zoom level.
      if (std::hypot(p.x - at.x, p.y - at.y) <= kPOITouchRadius) touched.push_back({poi.name, poi.uid, c});
    }
    auto d = liveDelegate();
    // A delegate that takes the places ends the tap here; otherwise it counts as a plain tap on
    // the map.
    if (!touched.empty() && d && d->didTouchPois(*this, touched)) return;
  }
  if (auto d = liveDelegate()) d->didSingleTappedAtCoordinate(*this, convertPointToCoordinate(at, nullptr));
}
