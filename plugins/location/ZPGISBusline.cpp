/*
 * Turns a planned transit into one overlay by walking its segments in order, collecting the
 * coordinates of walks and bus lines in a single list and placing markers on the way. The list
 * becomes the drawn line at the end, so the order of appending is the order of travel.
 */
#include "plugins/location/ZPGISBusline.h"

#include "platform/core/base/VNLocalizable.h"
#include "plugins/location/ZPGISMarker.h"

namespace {
// The localised boarding text with its placeholders ("%@" texts, "%ld" the number) filled in
// order; a translation with other placeholders keeps them as they are.
std::string boardingTitle(const MapServiceBusLine& line) {
  const std::string format =
      VNLocalizable::userLocalizedStringForKey("Take %@: get on at %@ and get off at %@ via %ld station");
  const std::string texts[] = {line.name, line.departureStop.name, line.arrivalStop.name};
  size_t nextText = 0;
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // A fourth "%@" finds no text left and is copied as it stands. The extra increment, with the
    // loop's own, skips both characters.
    if (format.compare(i, 2, "%@") == 0 && nextText < 3) {
      out += texts[nextText++];
      ++i;
    } else if (format.compare(i, 3, "%ld") == 0) {
      out += std::to_string(line.viaBusStops.size());
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}
}  // namespace

std::shared_ptr<ZPGISBusline> ZPGISBusline::routeWithMABus(const MapServiceTransit& transit) {
  auto route = std::make_shared<ZPGISBusline>();
  std::vector<CLLocationCoordinate2D> coords;
  bool firstPlaced = false;
  for (size_t s = 0; s < transit.segments.size(); ++s) {
    const auto& segment = transit.segments[s];
    if (segment.walking) {
      for (const auto& step : segment.walking->steps) {
        // True for one item at most: if the first segment opens with a walk, its first step is the
        // start and the later boarding gets a bus marker.
        const bool start = s == 0 && !firstPlaced;
        firstPlaced = firstPlaced || start;
        route->addStep(step, start, coords);
      }
    }
    if (segment.buslines.empty()) continue;
    const auto& line = segment.buslines.front();
    size_t count = 0;
    const auto lineCoords = ZPMapCoordinate::coordinatesForString(line.polyline, &count, ";");
    const bool start = s == 0 && !firstPlaced;
    firstPlaced = firstPlaced || start;
    // The boarding marker needs a first coordinate, and front() on an empty list is undefined.
    if (!lineCoords.empty())
      route->addMarker(lineCoords.front(), boardingTitle(line), start ? ZPGISMarkerTypeStart : ZPGISMarkerTypeBus, 0);
    coords.insert(coords.end(), lineCoords.begin(), lineCoords.end());
  }
  route->finishLine(coords, transit.distance, {}, {});
  return route;
}
