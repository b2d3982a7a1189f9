#pragma once
// What the maps feature adds to the kit's route types: a geo point as a ZPMapCoordinate, and a
// step's direction of travel in degrees from its orientation text. Pure functions; any thread.
#include <cstdint>

#include "platform/kits/mapservice/MapServiceRouteTypes.h"
#include "plugins/location/ZPMapCoordinate.h"

ZPMapCoordinate getZPMapCoordiante(const MapServiceGeoPoint& point);
// -1 without an orientation; "东" 90, "南" 180, "西" 270 (letter case ignored); 0 otherwise.
int64_t getDegressWithOrientation(const MapServiceStep& step);
