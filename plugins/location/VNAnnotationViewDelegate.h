#pragma once
// Hears taps on a marker view's bubbles and label, given the view's real annotation. Both
// operations are optional (std::nullopt: not answered). Main thread only.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"

class VNAMapMarker;

class VNAnnotationViewDelegate {
 public:
  virtual ~VNAnnotationViewDelegate() = default;
  virtual std::optional<Done> annotationCalloutViewTapped(const std::shared_ptr<VNAMapMarker>&) { return std::nullopt; }
  virtual std::optional<Done> annotationLabelTapped(const std::shared_ptr<VNAMapMarker>&) { return std::nullopt; }
};
