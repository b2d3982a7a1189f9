#pragma once
// One page request for positions: the provider serving it, the page's callback id, whether it
// watches (and under which id), the coordinate type the provider accepted, and whether the
// page wants addresses. A plain record; main thread only.
#include <optional>
#include <string>

struct ZPLocationReqest {
  std::string providerType;  // the serving provider's name; empty: none
  std::string JSResponseId;
  bool isWatchReq = false;
  std::optional<std::string> watchId;
  std::string coordType;
  bool isGeocode = false;
};
