#pragma once
// What the map service says about a place when it reverse-geocodes a position: the one-line
// address and its parts, each absent when not known. A plain value; any thread.
#include <optional>
#include <string>

struct MapServiceReGeocode {
  std::optional<std::string> formattedAddress;
  std::optional<std::string> country;
  std::optional<std::string> province;
  std::optional<std::string> city;
  std::optional<std::string> district;
  std::optional<std::string> citycode;
  std::optional<std::string> adcode;
  std::optional<std::string> street;
  std::optional<std::string> number;    // the street number
  std::optional<std::string> POIName;   // the point of interest nearest to the position
  std::optional<std::string> AOIName;   // the area of interest the position is in
};
