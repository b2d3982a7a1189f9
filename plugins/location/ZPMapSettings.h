#pragma once
// The maps feature's addresses, from the bundle's settings.json: where the map service
// documents its error codes ("mapServiceErrorCodeURL", else the service's address with its
// documentation path), and the hosts of the system maps
// app's web address ("systemMapsWebHost") and of the web map service used on the oldest
// systems ("webMapsHost"). Main thread.
#include <string>

class ZPMapSettings {
 public:
  static std::string errorCodeURL();
  static std::string systemMapsWebHost();
  static std::string webMapsHost();
};
