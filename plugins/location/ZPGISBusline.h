#pragma once
// A planned transit route of the maps feature: the walks and the first bus line of each
// segment, with their markers. Main thread only; the plugin's registry owns it.
#include <memory>

#include "plugins/location/ZPGISOverlay.h"

class ZPGISBusline : public ZPGISOverlay {
 public:
  // Markers for the walking steps (by direction) and for boarding each segment's first line;
  // the first marker placed in the first segment is the start. The ends are set by the caller.
  static std::shared_ptr<ZPGISBusline> routeWithMABus(const MapServiceTransit& transit);
};
