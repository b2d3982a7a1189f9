#pragma once
// What the native-page map component asks of its map controller. Results are the native page
// engine's callback results (VNZeliCallbackUtility): the first group answers at once, the
// second through its block (as often as the operation says). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/pageengine/WXMethodCall.h"

class MapServiceMapView;
class WXSDKInstance;

class VNMapProtocol {
 public:
  using Block = std::function<void(const nlohmann::json& result)>;
  // An event for the page: its name and parameters (none: an empty dictionary).
  using EventHandle = std::function<void(const std::string& name, const std::optional<nlohmann::json>& params)>;

  virtual ~VNMapProtocol() = default;

  virtual std::shared_ptr<MapServiceMapView> creatMapview() = 0;
  virtual void setMapAttribute(const nlohmann::json& attributes) = 0;
  virtual nlohmann::json getCenterLocation() = 0;
  virtual nlohmann::json getUserLocation() = 0;
  virtual nlohmann::json getRegion() = 0;
  virtual nlohmann::json getScale() = 0;
  virtual nlohmann::json getSkew() = 0;
  virtual nlohmann::json getRotate() = 0;
  virtual nlohmann::json setIncludePoints(const nlohmann::json& info) = 0;
  virtual nlohmann::json moveToLocation(const nlohmann::json& info) = 0;
  // Taken by value: a caller done with a long list moves it in.
  virtual nlohmann::json addMarkers(nlohmann::json info) = 0;
  virtual nlohmann::json removeMarkers(const nlohmann::json& info) = 0;
  virtual nlohmann::json configMarkerCluster(const nlohmann::json& info) = 0;
  virtual nlohmann::json removeGroundOverlay(const nlohmann::json& info) = 0;
  virtual void translateMarker(const nlohmann::json& info, Block block) = 0;
  virtual void moveAlong(const nlohmann::json& info, Block block) = 0;
  virtual void addGroundOverlay(const nlohmann::json& info, Block block) = 0;
  virtual void updateGroundOverlay(const nlohmann::json& info, Block block) = 0;
  virtual void setLocMarkerIcon(const nlohmann::json& path, Block block) = 0;
  virtual void on(const std::string& event, WXModuleKeepAliveCallback block) = 0;
  virtual void updateMarkers() = 0;

  virtual std::shared_ptr<WXSDKInstance> weexInstance() const = 0;
  virtual void setWeexInstance(std::weak_ptr<WXSDKInstance> instance) = 0;
  virtual const EventHandle& eventHandle() const = 0;
  virtual void setEventHandle(EventHandle handle) = 0;
  virtual bool rotateCausedByUpdate() const = 0;
  virtual void setRotateCausedByUpdate(bool on) = 0;
  virtual bool skewCausedByUpdate() const = 0;
  virtual void setSkewCausedByUpdate(bool on) = 0;
};
