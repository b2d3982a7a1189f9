#pragma once
// The base of the brushes: the points of the stroke in progress (as "{x, y}" texts), its
// width, the stacking level of the layers it makes and the bundle its images come from. A
// concrete brush builds one layer per stroke and writes a track from which its kind draws
// the same layer again; HXBrush itself only starts strokes and dispatches replays. The
// first brush made creates the shared image-filter context that the image effects render
// through. Main thread only; owned by whoever set it on a canvas.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/brushes/HXBrushTrack.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometryText.h"

class CALayer;
class CAShapeLayer;
class CIContext;
class NSBundle;

class HXBrush : public NSObject {
 public:
  HXBrush();

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }
  int64_t level() const { return level_; }
  void setLevel(int64_t level) { level_ = level; }
  const std::vector<std::string>& allPoints() const { return allPoints_; }
  // Null means the app's main bundle.
  std::shared_ptr<NSBundle> bundle() const { return bundle_; }
  void setBundle(std::shared_ptr<NSBundle> bundle) { bundle_ = std::move(bundle); }
  // The last stored point and the one before it; (+inf, +inf) when there is none.
  CGPoint currentPoint() const;
  CGPoint previousPoint() const;

  // The kind's name, as stored in its tracks.
  virtual std::string className() const { return "HXBrush"; }
  // The new stroke's layer, or null when the brush cannot draw. The base starts the stroke
  // (its points begin with this one when finite) and makes no layer.
  virtual std::shared_ptr<CALayer> createDrawLayerWithPoint(CGPoint point);
  virtual void addPoint(CGPoint point);
  // The finished stroke's record; none without points.
  virtual std::optional<HXBrushTrack> allTracks() const;

  // A layer that shows the stroke again, drawn by the kind the track names (among the brush
  // kinds only), carrying the track's level; null for any other name.
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);

  // A path with round caps and joins, moved to the point.
  static UIBezierPath createBezierPathWithPoint(CGPoint point);
  // A clear shape layer stroking the path with round caps and joins; null without a path.
  static std::shared_ptr<CAShapeLayer> createShapeLayerWithPath(const std::optional<UIBezierPath>& path,
                                                                double lineWidth, std::optional<UIColor> strokeColor);

  // The stroke brushes' smoothing: each new point adds a quadratic curve to the mid-point of
  // it and the point before, with the point before as control; without a point before, the
  // figure starts at the new one.
  static void addSmoothPoint(UIBezierPath& path, CGPoint previous, CGPoint point);
  // The same path rebuilt from stored points; none without points.
  static std::optional<UIBezierPath> createSmoothPathWithPoints(const std::vector<std::string>& points);

  // The shared image-filter context (software renderer off); null until a brush was made.
  static std::shared_ptr<CIContext> sharedCIContext();

 private:
  double lineWidth_ = 5;
  int64_t level_ = 0;
  std::vector<std::string> allPoints_;
  std::shared_ptr<NSBundle> bundle_;
};

// The programming-error reports of the brushes, as the platform's assertions raise them.
void HXBrushProgrammingError(const std::string& message);
