#pragma once
// A marker along a route: the kit's point annotation with a type (0 start, 1 end, 2 boarding a
// bus, 3 a step without a direction, 4 a step with one), the direction of travel in degrees
// and whether it is hidden. The map view draws it by type. Main thread only.
#include <cstdint>

#include "platform/kits/mapservice/MapServicePointAnnotation.h"

inline constexpr int64_t ZPGISMarkerTypeStart = 0;
inline constexpr int64_t ZPGISMarkerTypeEnd = 1;
inline constexpr int64_t ZPGISMarkerTypeBus = 2;
inline constexpr int64_t ZPGISMarkerTypeRail = 3;
inline constexpr int64_t ZPGISMarkerTypeRoute = 4;

class ZPGISMarker : public MapServicePointAnnotation {
 public:
  bool hidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  int64_t degree() const { return degree_; }
  void setDegree(int64_t degree) { degree_ = degree; }

 private:
  bool hidden_ = false;
  int64_t type_ = 0;
  int64_t degree_ = 0;
};
