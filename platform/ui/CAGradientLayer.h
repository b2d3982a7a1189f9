#pragma once
// A layer that fills its bounds with an axial gradient: the colours at their locations
// along the line from startPoint to endPoint, in unit coordinates of the bounds (top to
// bottom by default), the end colours held beyond the ends. Main thread only.
#include <vector>

#include "platform/ui/CALayer.h"

class CAGradientLayer : public CALayer {
 public:
  const std::vector<UIColor>& colors() const { return colors_; }
  void setColors(std::vector<UIColor> colors) { colors_ = std::move(colors); }
  // Each 0..1, one per colour; empty (or of another count): evenly spaced.
  const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> locations) { locations_ = std::move(locations); }
  CGPoint startPoint() const { return startPoint_; }
  void setStartPoint(CGPoint p) { startPoint_ = p; }
  CGPoint endPoint() const { return endPoint_; }
  void setEndPoint(CGPoint p) { endPoint_ = p; }

  void drawInContext(CGContext& context, const CGRect& bounds) override;

 private:
  std::vector<UIColor> colors_;
  std::vector<double> locations_;
  CGPoint startPoint_{0.5, 0};
  CGPoint endPoint_{0.5, 1};
};
