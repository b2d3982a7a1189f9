/*
 * Holds a stroke's points as text, turns points into smoothed round-capped paths and draws
 * recorded strokes again. createDrawLayerWithPoint empties the point list and starts a stroke,
 * addPoint extends it, and allTracks copies points and settings into a record. Replay runs the
 * other way: the record's class name picks the function that builds the layer, which then receives
 * the record's level.
 */
#include "editor/photo/brushes/HXBrush.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "editor/photo/brushes/CALayerHXBrush.h"
#include "editor/photo/brushes/HXBrushGeometry.h"
#include "editor/photo/brushes/HXBrushKinds.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/graphics/CIContext.h"
#include "platform/ui/CAShapeLayer.h"

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

std::mutex& contextMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<CIContext>& contextSlot() {  // guarded by contextMutex()
  static std::shared_ptr<CIContext> context;
  return context;
}
}  // namespace

void HXBrushProgrammingError(const std::string& message) {
  NSAssertionHandler::handleFailure("NSInternalInconsistencyException", message);
}

HXBrush::HXBrush() {
  std::lock_guard<std::mutex> lock(contextMutex());
  // The first construction makes the context; the slot is not cleared afterwards, so later brushes
  // reuse the same one.
  if (!contextSlot()) contextSlot() = CIContext::contextWithOptions({.useSoftwareRenderer = false});
}

std::shared_ptr<CIContext> HXBrush::sharedCIContext() {
  std::lock_guard<std::mutex> lock(contextMutex());
  // The copy is made under the lock, so the caller keeps its own reference once the lock is
  // released.
  return contextSlot();
}

CGPoint HXBrush::currentPoint() const {
  // Infinity marks a missing point because it fails the isfinite tests in addSmoothPoint and the
  // geometry helpers, whereas (0, 0) would pass for a real position.
  return allPoints_.empty() ? CGPointMake(kInf, kInf) : CGPointFromString(allPoints_.back());
}

CGPoint HXBrush::previousPoint() const {
  return allPoints_.size() < 2 ? CGPointMake(kInf, kInf) : CGPointFromString(allPoints_[allPoints_.size() - 2]);
}

std::shared_ptr<CALayer> HXBrush::createDrawLayerWithPoint(CGPoint point) {
  VEXO_DCHECK_MAIN_THREAD();
  // The test goes by name, so a subclass that keeps the inherited className is reported too.
  if (className() == "HXBrush") HXBrushProgrammingError("Use subclasses of HXBrush.");
  allPoints_.clear();
  // A non-finite start leaves the list empty, so currentPoint goes on reporting no point.
  if (std::isfinite(point.x) && std::isfinite(point.y)) allPoints_.push_back(NSStringFromCGPoint(point));
  return nullptr;
}

void HXBrush::addPoint(CGPoint point) { allPoints_.push_back(NSStringFromCGPoint(point)); }

std::optional<HXBrushTrack> HXBrush::allTracks() const {
  if (allPoints_.empty()) return std::nullopt;
  HXBrushTrack track;
  track.className = className();
  track.allPoints = allPoints_;
  track.lineWidth = lineWidth_;
  track.level = level_;
  track.bundle = bundle_;
  return track;
}

std::shared_ptr<CALayer> HXBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  // Only the brush kinds replay: a track cannot name just any class.
  auto replay = HXBrushReplayForClassName(track.className);
  if (!replay) return nullptr;
  auto layer = replay(track);
  // Set here once for whichever kind drew the layer, after the replay has returned it; a null
  // result has nothing to carry a level.
  if (layer) setHx_level(layer, track.level);
  return layer;
}

UIBezierPath HXBrush::createBezierPathWithPoint(CGPoint point) {
  auto path = UIBezierPath::bezierPath();
  path.setLineCapStyle(CGLineCap::Round);
  path.setLineJoinStyle(CGLineJoin::Round);
  path.moveToPoint(point);
  return path;
}

std::shared_ptr<CAShapeLayer> HXBrush::createShapeLayerWithPath(const std::optional<UIBezierPath>& path,
                                                                double lineWidth, std::optional<UIColor> strokeColor) {
  if (!path) return nullptr;
  auto layer = std::make_shared<CAShapeLayer>();
  layer->setPath(path->CGPath());
  layer->setBackgroundColor(UIColor::clearColor());
  layer->setFillColor(UIColor::clearColor());
  layer->setLineCap(CGLineCap::Round);
  layer->setLineJoin(CGLineJoin::Round);
  layer->setStrokeColor(strokeColor);
  layer->setLineWidth(lineWidth);
  return layer;
}

void HXBrush::addSmoothPoint(UIBezierPath& path, CGPoint previous, CGPoint point) {
  if (std::isfinite(previous.x) && std::isfinite(previous.y))
    path.addQuadCurveToPoint(HXMidPoint(previous, point), previous);
  else
    path.moveToPoint(point);  // no point before: the figure starts here
}

std::optional<UIBezierPath> HXBrush::createSmoothPathWithPoints(const std::vector<std::string>& points) {
  if (points.empty()) return std::nullopt;
  CGPoint previous = CGPointFromString(points.front());
  auto path = createBezierPathWithPoint(previous);
  // Starts at 1 because the first point is already the path's start. For (0, 0), (10, 0), (20, 10)
  // the curves run to (5, 0) with control (0, 0), then to (15, 5) with control (10, 0), so
  // neighbouring curves meet at mid-points without a corner.
  for (size_t i = 1; i < points.size(); ++i) {
    const CGPoint point = CGPointFromString(points[i]);
    addSmoothPoint(path, previous, point);
    previous = point;
  }
  return path;
}
