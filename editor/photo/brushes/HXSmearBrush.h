#pragma once
// The smear brush: turned copies of one stamp shape along the path, jittered by up to the
// stamp's size, each filled with the picture's colour near its spot (sampled from the
// canvas-size picture in the shared brush cache), so the picture looks smeared. Main
// thread only, except the picture's load, which works on a global queue.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/brushes/HXBrush.h"
#include "editor/photo/brushes/HXBrushPatternLoad.h"

class UIImage;

class HXSmearBrush : public HXBrush {
 public:
  HXSmearBrush();
  static std::shared_ptr<HXSmearBrush> initWithImageName(const std::string& name);

  std::string className() const override { return "HXSmearBrush"; }
  const std::string& name() const { return name_; }

  std::shared_ptr<CALayer> createDrawLayerWithPoint(CGPoint point) override;
  void addPoint(CGPoint point) override;
  // None until a stamp was made.
  std::optional<HXBrushTrack> allTracks() const override;
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);

  // The cached picture's colour at the point; none outside it, or (a programming error)
  // before it was loaded.
  std::optional<UIColor> colorOfPoint(CGPoint point) const;
  // The picture upright at `canvasSize`, for the colours.
  static void loadBrushImage(const std::shared_ptr<UIImage>& image, CGSize canvasSize, bool useCache,
                             HXBrushLoadComplete complete);
  static bool smearBrushCache();
  static std::shared_ptr<UIImage> cacheImageWithName(const std::string& name, const std::shared_ptr<NSBundle>& bundle);
  static std::shared_ptr<CALayer> createLayer();
  // The stamp `lineWidth` high, turned by `angle` degrees; in the colour, masked by the
  // stamp's shape, when there is one.
  static std::shared_ptr<CALayer> createSubLayerWithImage(const std::shared_ptr<UIImage>& image, double lineWidth,
                                                          CGPoint point, double angle,
                                                          const std::optional<UIColor>& color);

 private:
  std::string name_;
  std::weak_ptr<CALayer> layer_;
  std::vector<HXSmearStamp> points_;
};
