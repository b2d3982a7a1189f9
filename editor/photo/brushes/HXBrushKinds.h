#pragma once
// The brush kinds a stroke track may name, each with the class operation that draws a
// track of its kind again. The one place that knows every kind. Main thread only.
#include <memory>
#include <string>

class CALayer;
struct HXBrushTrack;

using HXBrushReplay = std::shared_ptr<CALayer> (*)(const HXBrushTrack& track);

// Null for a name that is no brush kind (the base class's own name included).
HXBrushReplay HXBrushReplayForClassName(const std::string& className);
