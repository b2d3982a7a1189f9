#pragma once
// A finished stroke as its brush wrote it, from which the brush kind named in it draws the
// same layer again. Tracks hold live objects (colours, a bundle) and stay in memory only.
// Each field stands for one key of the stroke's record; an optional one is absent unless its
// brush wrote it. A plain value; main thread, like the brushes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIColor.h"

class NSBundle;

// One stamp of a smear stroke.
struct HXSmearStamp {
  std::string point;             // "HXSmearBrushPoint", the centre as "{x, y}"
  double angle = 0;              // "HXSmearBrushAngle", degrees
  std::optional<UIColor> color;  // "HXSmearBrushColor", absent when none was sampled
  bool operator==(const HXSmearStamp&) const = default;
};

struct HXBrushTrack {
  // Written by every brush.
  std::string className;               // "HXBrushClassName"
  std::vector<std::string> allPoints;  // "HXBrushAllPoints", each "{x, y}"
  double lineWidth = 0;                // "HXBrushLineWidth"
  int64_t level = 0;                   // "HXBrushLevel"
  std::shared_ptr<NSBundle> bundle;    // "HXBrushBundle"; null when the brush had none
  // The paint family (paint, chalk, marker, splash brushes, eraser).
  std::optional<UIColor> paintLineColor;  // "HXPaintBrushLineColor"
  // The highlight brush.
  std::optional<UIColor> highlightLineColor;       // "HXHighlightBrushLineColor"
  std::optional<UIColor> highlightOuterLineColor;  // "HXHighlightBrushOuterLineColor"
  std::optional<double> highlightOuterLineWidth;   // "HXHighlightBrushOuterLineWidth"
  // The stamp brush.
  std::optional<std::vector<std::string>> stampPatterns;  // "HXStampBrushPatterns"
  std::optional<double> stampSpacing;                     // "HXStampBrushSpacing"
  std::optional<double> stampScale;                       // "HXStampBrushScale"
  // The smear brush.
  std::optional<std::vector<HXSmearStamp>> smearPoints;  // "HXSmearBrushPoints"
  std::optional<std::string> smearName;                  // "HXSmearBrushName"
};
