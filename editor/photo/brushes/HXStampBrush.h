#pragma once
// The stamp brush: small pictures laid along the finger's path, one after another from a
// list, each at least lineWidth x scale + spacing from the last, in one container layer per
// stroke. The pictures are decoded once into the shared brush cache. Main thread only; the
// canvas owns the layers, the brush points at the current one weakly.
#include <memory>
#include <string>
#include <vector>

#include "editor/photo/brushes/HXBrush.h"

class UIImage;

class HXStampBrush : public HXBrush {
 public:
  HXStampBrush();

  std::string className() const override { return "HXStampBrush"; }
  double spacing() const { return spacing_; }
  void setSpacing(double spacing) { spacing_ = spacing; }
  double scale() const { return scale_; }
  void setScale(double scale) { scale_ = scale; }
  const std::vector<std::string>& patterns() const { return patterns_; }
  void setPatterns(std::vector<std::string> patterns) { patterns_ = std::move(patterns); }

  // The touch-down point gets no stamp; each stroke starts again at the first pattern.
  std::shared_ptr<CALayer> createDrawLayerWithPoint(CGPoint point) override;
  void addPoint(CGPoint point) override;
  std::optional<HXBrushTrack> allTracks() const override;
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);

  // Whether a stamp was placed in the rect.
  bool drawSubLayerInLayerAtRect(CGRect rect);
  // The picture for stamp `index` (patterns in turn); null without patterns or file.
  static std::shared_ptr<UIImage> cacheImageIndex(int64_t index, const std::vector<std::string>& patterns,
                                                  const std::shared_ptr<NSBundle>& bundle);
  static std::shared_ptr<CALayer> createLayer();
  static std::shared_ptr<CALayer> createSubLayerWithImage(const std::shared_ptr<UIImage>& image, CGRect rect);

 private:
  double spacing_ = 1;
  double scale_ = 4;
  std::vector<std::string> patterns_;
  int64_t index_ = 0;
  std::weak_ptr<CALayer> layer_;
};

// A resource picture drawn once at screen scale and kept (evictable) in the brush cache
// under its name; null for an empty name or a file that does not load.
std::shared_ptr<UIImage> HXBrushCachedResourceImage(const std::string& name, const std::shared_ptr<NSBundle>& bundle);
