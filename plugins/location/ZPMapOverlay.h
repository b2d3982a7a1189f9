#pragma once
// A styled shape of the maps feature: fill and stroke colours (their alpha is the opacity),
// line width, and the map kit's overlay built from its geometry (none until a valid geometry
// is given). Page methods arrive as "<method>JS:" operations with the argument array; a
// malformed call changes nothing. Style changes reach the renderer of the map view the shape
// is on; a geometry change takes the shape off that map view and adds it again, so the map
// view makes a new renderer. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/location/CLLocation.h"
#include "platform/ui/UIColor.h"
#include "plugins/location/ZPMapOverlayBase.h"

class MapServiceOverlay;

// setProperty:newValue: codes.
inline constexpr int64_t ZPMapOverlayPropertyFillColor = 0;
inline constexpr int64_t ZPMapOverlayPropertyStrokeColor = 2;
inline constexpr int64_t ZPMapOverlayPropertyStrokeOpacity = 3;
inline constexpr int64_t ZPMapOverlayPropertyLineWidth = 4;

class ZPMapOverlay : public ZPMapOverlayBase {
 public:
  UIColor fillColor() const { return fillColor_; }
  double fillOpacity() const { return fillOpacity_; }
  UIColor strokeColor() const { return strokeColor_; }
  double strokeOpacity() const { return strokeOpacity_; }
  double lineWidth() const { return lineWidth_; }
  std::shared_ptr<MapServiceOverlay> overlay() const { return overlay_; }

  // ---- page methods (args: the call's argument array) ----
  ZPSyncResult setFillColorJS(const nlohmann::json& args);
  ZPSyncResult setFillOpacityJS(const nlohmann::json& args);
  ZPSyncResult setStrokeColorJS(const nlohmann::json& args);
  ZPSyncResult setStrokeOpacityJS(const nlohmann::json& args);
  ZPSyncResult setLineWidthJS(const nlohmann::json& args);
  ZPSyncResult showJS(const nlohmann::json& args);
  ZPSyncResult hideJS(const nlohmann::json& args);

  void updateFillColor(const std::string& css);
  void updateStrokeColor(const std::string& css);
  void updateFillOpacity(double opacity);
  void updateStrokeOpacity(double opacity);
  void updateLineWidth(double width);
  // Pushes the current value of the property to the renderer drawing the shape, and redraws.
  void setProperty(int64_t property);

 protected:
  void setOverlay(std::shared_ptr<MapServiceOverlay> overlay) { overlay_ = std::move(overlay); }
  // Takes the shape off its map view, runs the rebuild and adds it again.
  void rebuildOnMap(const std::function<void()>& rebuild);
  // The point objects of a path as kit coordinates; none unless an array holding one.
  static std::optional<std::vector<CLLocationCoordinate2D>> pathCoordinates(const nlohmann::json& path);

 private:
  UIColor fillColor_ = UIColor::blackColor();
  double fillOpacity_ = 1.0;
  UIColor strokeColor_ = UIColor::blackColor();
  double strokeOpacity_ = 1.0;
  double lineWidth_ = 5.0;
  std::shared_ptr<MapServiceOverlay> overlay_;
};
