#pragma once
// The JSON form of the search client's models, as the runtime core's model conversion writes
// them for pages (docs/host-protocol.md, "Native-page map search"). Pure functions; any thread.
#include <nlohmann/json_fwd.hpp>

struct MapServicePOI;
struct MapServiceTip;

nlohmann::json vn_modelToJSONObject(const MapServicePOI& poi);
nlohmann::json vn_modelToJSONObject(const MapServiceTip& tip);
