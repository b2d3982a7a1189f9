#pragma once
// A bubble the page supplies as a child component; only `display`, `anchorX` and `anchorY`
// are used. A plain record.
#include "plugins/location/VNMapCalloutModel.h"

struct VNMapCustomCalloutModel : VNMapCalloutModel {};
