#pragma once
// Bounds on work whose size outside data declares: archives, pictures, HTTP bodies, remote
// media, the time of outside requests, lengths a page asks the reflection bridge for, markers a
// page puts on a map. Read from the "limits" object of the
// app's settings.json when the engine starts (defaults otherwise); any thread may read them.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

struct ResourceLimits {
  int64_t unzipBytes = int64_t{4} << 30;          // "unzipBytes": the most one archive unpacks to
  int64_t picturePixels = 100'000'000;            // "picturePixels": the largest picture decoded
  int64_t xhrBodyBytes = int64_t{256} << 20;      // "xhrBodyBytes": the longest XMLHttpRequest body
  double xhrRequestSeconds = 600;                 // "xhrRequestSeconds": a request's whole time
  int64_t mediaSourceBytes = int64_t{256} << 20;  // "mediaSourceBytes": a remote audio source or cover
  double mediaSourceSeconds = 300;                // "mediaSourceSeconds": its whole download time
  double requestSeconds = 300;                    // "requestSeconds": any other outside request's whole time
  int64_t dataLength = int64_t{64} << 20;         // "dataLength": the longest data a page may make
  int64_t mapMarkers = 500'000;                   // "mapMarkers": the most markers one map holds
  int64_t mapMarkersPerCall = 200'000;            // "mapMarkersPerCall": the most one call names

  // The defaults with the object's numbers (positive ones only) in their place.
  static ResourceLimits fromJSON(const nlohmann::json& limits);
  static ResourceLimits current();
  // Makes `limits` the process's; also hands the data length to the runtime's data class.
  static void setCurrent(const ResourceLimits& limits);
};
