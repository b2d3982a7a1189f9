/*
 * Turns a page's style calls into state on the shape and passes it on to the renderer that draws
 * it. The page methods check the argument's type and hand it to an update method, which stores the
 * value and calls setProperty; that looks up the shape's map view and its renderer. Without
 * either, the value just stays stored in the shape.
 */
#include "plugins/location/ZPMapOverlay.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapCoordinate.h"

namespace {
using P = ZPPluginParamHelper;
const nlohmann::json& first(const nlohmann::json& args) { return P::at(args, 0); }
bool isText(const nlohmann::json& v) { return v.is_string(); }
// Page numbers for opacity and width are taken at single precision.
double single(const nlohmann::json& v) { return static_cast<float>(P::getFloatValue(v, 0)); }
}  // namespace

ZPSyncResult ZPMapOverlay::setFillColorJS(const nlohmann::json& args) {
  if (isText(first(args))) updateFillColor(first(args).get<std::string>());
  return std::nullopt;
}

ZPSyncResult ZPMapOverlay::setFillOpacityJS(const nlohmann::json& args) {
  if (P::isNumber(first(args))) updateFillOpacity(single(first(args)));
  return std::nullopt;
}

ZPSyncResult ZPMapOverlay::setStrokeColorJS(const nlohmann::json& args) {
  if (isText(first(args))) updateStrokeColor(first(args).get<std::string>());
  return std::nullopt;
}

ZPSyncResult ZPMapOverlay::setStrokeOpacityJS(const nlohmann::json& args) {
  if (P::isNumber(first(args))) updateStrokeOpacity(single(first(args)));
  return std::nullopt;
}

ZPSyncResult ZPMapOverlay::setLineWidthJS(const nlohmann::json& args) {
  if (P::isNumber(first(args))) updateLineWidth(single(first(args)));
  return std::nullopt;
}

ZPSyncResult ZPMapOverlay::showJS(const nlohmann::json&) {
  // The flag is set even when the shape is on no map view, so it is kept until there is one.
  setHidden(false);
  if (auto map = belongMapview()) map->setMapOverlay(selfAs<ZPMapOverlay>(), true);
  return std::nullopt;
}

ZPSyncResult ZPMapOverlay::hideJS(const nlohmann::json&) {
  setHidden(true);
  if (auto map = belongMapview()) map->setMapOverlay(selfAs<ZPMapOverlay>(), false);
  return std::nullopt;
}

// The opacity survives colour changes.
void ZPMapOverlay::updateFillColor(const std::string& css) {
  // Text that is not a colour keeps the old colour and causes no redraw.
  auto parsed = UIColor::colorWithCSS(css);
  if (!parsed) return;
  // With an opacity of 0.5, a new red is stored as red at 0.5; an alpha written in the CSS text is
  // replaced.
  fillColor_ = parsed->colorWithAlphaComponent(fillColor_.alpha);
  setProperty(ZPMapOverlayPropertyFillColor);
}

void ZPMapOverlay::updateStrokeColor(const std::string& css) {
  auto parsed = UIColor::colorWithCSS(css);
  if (!parsed) return;
  strokeColor_ = parsed->colorWithAlphaComponent(strokeColor_.alpha);
  setProperty(ZPMapOverlayPropertyStrokeColor);
}

void ZPMapOverlay::updateFillOpacity(double opacity) {
  fillColor_ = fillColor_.colorWithAlphaComponent(opacity);
  // The opacity is kept twice, as the colour's alpha and as the number; the renderer gets it
  // through the colour, hence the colour's code below.
  fillOpacity_ = opacity;
  setProperty(ZPMapOverlayPropertyFillColor);
}

void ZPMapOverlay::updateStrokeOpacity(double opacity) {
  strokeColor_ = strokeColor_.colorWithAlphaComponent(opacity);
  strokeOpacity_ = opacity;
  setProperty(ZPMapOverlayPropertyStrokeColor);
}

void ZPMapOverlay::updateLineWidth(double width) {
  lineWidth_ = width;
  setProperty(ZPMapOverlayPropertyLineWidth);
}

void ZPMapOverlay::setProperty(int64_t property) {
  auto map = belongMapview();
  auto renderer = map ? map->viewForOverlay(selfAs<ZPMapOverlay>()) : nullptr;
  if (!renderer) return;
  if (property == ZPMapOverlayPropertyFillColor) renderer->setFillColor(fillColor_);
  // Both codes push the same colour, as its alpha carries the opacity.
  if (property == ZPMapOverlayPropertyStrokeColor || property == ZPMapOverlayPropertyStrokeOpacity)
    renderer->setStrokeColor(strokeColor_);
  if (property == ZPMapOverlayPropertyLineWidth) renderer->setLineWidth(lineWidth_);
  renderer->setNeedsUpdate();
}

void ZPMapOverlay::rebuildOnMap(const std::function<void()>& rebuild) {
  auto self = selfAs<ZPMapOverlay>();
  // The map view is fetched before the removal, which clears the back-reference; afterwards there
  // would be nothing to add the shape to again.
  auto map = belongMapview();
  if (map) map->removeMapOverlay(self);
  rebuild();
  if (map) map->addMapOverlay(self);
}

std::optional<std::vector<CLLocationCoordinate2D>> ZPMapOverlay::pathCoordinates(const nlohmann::json& path) {
  auto points = ZPMapCoordinate::arrayWithJSON(path);
  // An empty path counts as malformed too, so callers see one kind of failure.
  if (!points || points->empty()) return std::nullopt;
  return ZPMapCoordinate::array2CLCoordinatesAlloc(*points);
}
