#pragma once
// A map view a page places among its content, independent of the map engine: its page
// bookkeeping (UUID, the page that made it, the pages that hear its events, pending
// user-location requests), the page methods that need no engine, the zoom control, the event
// and answer scripts, the styles update and the system maps hand-off. The engine's subclass
// supplies the camera and the user location and calls the event entries. Every text a script
// puts between quotes is escaped (ZPMapScript). The plugin that made it is held weakly.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/core/nview/QLRNView.h"
#include "platform/foundation/NSError.h"
#include "platform/location/CLLocation.h"
#include "plugins/location/ZPMapUserLocation.h"

class ZPMapPlugin;
class ZPMapZoomControlView;

inline constexpr double ZPMapDefaultLatitude = 39.915136;
inline constexpr double ZPMapDefaultLongitude = 116.403865;

class ZPMapView : public QLRNView {
 public:
  ~ZPMapView() override;

  // initViewWithArray: [options, left, top, width, height] (see Part of the page API); false
  // when the arguments are no array.
  bool initViewWithArray(const nlohmann::json& args);
  // MapToolFitZoom: 3 to 19.
  static int64_t MapToolFitZoom(int64_t zoom);

  std::shared_ptr<ZPMapPlugin> jsBridge() const { return jsBridge_.lock(); }
  void setJsBridge(const std::shared_ptr<ZPMapPlugin>& plugin);
  const std::optional<std::string>& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  const std::string& webviewId() const { return webviewId_; }
  void setWebviewId(std::string id) { webviewId_ = std::move(id); }
  const std::vector<std::string>& onEventWebviewIds() const { return onEventWebviewIds_; }
  // Adds a page to those hearing the events, once.
  void addEvtCallbackId(const std::string& webviewId);
  const ZPMapUserLocation& userLocation() const { return userLocation_; }
  std::shared_ptr<ZPMapZoomControlView> zoomControl() const { return zoomControl_; }

  // ---- the engine's operations ----
  virtual void initWithFrame(const CGRect& frame, const nlohmann::json& params);
  virtual int64_t zoomLevel() const = 0;
  virtual void setZoomLevel(int64_t zoom) = 0;
  virtual CLLocationCoordinate2D centerCoordinate() const = 0;
  virtual void setCenterCoordinate(CLLocationCoordinate2D center, bool animated) = 0;
  virtual void setShowsUserLocation(bool on) = 0;
  virtual bool showsUserLocation() const = 0;
  virtual CLLocationCoordinate2D convertPointToCoordinate(CGPoint point, const UIView* fromView) const = 0;

  // ---- event entries the engine calls ----
  void mapViewOnClicked(CLLocationCoordinate2D coordinate);
  void mapViewDidUpdateUserLocation(const ZPMapUserLocation& userLocation, bool updatingLocation);
  void mapViewDidFailToLocateUserWithError(const NSError& error);
  void mapViewRegionDidChange();

  // ---- page methods (args: the call's argument array) ----
  ZPSyncResult setZoomJS(const nlohmann::json& args);
  ZPSyncResult setCenterJS(const nlohmann::json& args);
  ZPSyncResult centerAndZoomJS(const nlohmann::json& args);
  ZPSyncResult getCurrentCenterJS(const nlohmann::json& args);
  // [callback id, page id]: the answer goes to the calling page, whatever page the slot names.
  ZPSyncResult getUserLocationJS(const nlohmann::json& args);
  ZPSyncResult showJS(const nlohmann::json& args);
  ZPSyncResult hideJS(const nlohmann::json& args);
  ZPSyncResult resizeJS(const nlohmann::json& args);
  ZPSyncResult showZoomControlsJS(const nlohmann::json& args);
  // Answers for subclasses; the base has none.
  virtual ZPSyncResult setMapTypeJS(const nlohmann::json&) { return std::nullopt; }
  virtual ZPSyncResult setTrafficJS(const nlohmann::json&) { return std::nullopt; }

  // The plugin's setStyles.
  void setStyles(const nlohmann::json& styles);
  void showZoomControl();
  void hideZoomControl();
  // [destination point, destination name, start point]: directions in the system maps app.
  static void openSysMap(const nlohmann::json& args);

  // The UUIDs of the objects on it, as it closes (none here).
  virtual std::vector<std::string> close();

  void layoutSubviews() override;

 protected:
  // The region-change script's corners: the coordinates at the view's top-right and
  // bottom-left corners.
  std::pair<CLLocationCoordinate2D, CLLocationCoordinate2D> cornerCoordinates() const;

 private:
  void sendEvent(const std::string& script) const;
  void answerLocation(const std::string& callbackId, const std::string& webviewId, const CLLocation* location);
  void placeZoomControl();

  std::weak_ptr<ZPMapPlugin> jsBridge_;
  std::optional<std::string> UUID_;
  std::string webviewId_;
  std::vector<std::string> onEventWebviewIds_;
  // Pending user-location requests: callback id and the page that asked, in asking order.
  std::vector<std::pair<std::string, std::string>> jsCallbackIdDict_;
  ZPMapUserLocation userLocation_;
  std::shared_ptr<ZPMapZoomControlView> zoomControl_;
};
