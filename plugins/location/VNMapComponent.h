#pragma once
// The native-page map component ("map"): a container view holding the map controller's map
// view, the page's 27 attributes handed to the controller, ten events that reach the page as
// {"detail": ...} only while it listens, 18 exported methods, and custom callouts the page
// gives as "cover-view" children with the slot "callout" or through the notification
// "VNMapCustomCalloutUpdate". Main thread only; the page instance owns the component, the
// component its controller.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/pageengine/WXComponent.h"
#include "platform/pageengine/WXMethodCall.h"
#include "platform/pageengine/WXView.h"
#include "plugins/location/VNMap.h"

class ClassTable;
class NSNotification;

// The component's root view; no behaviour of its own.
class VNMapContainerView : public WXView {
 public:
  using WXView::WXView;
};

class VNMapComponent : public WXComponent {
 public:
  ~VNMapComponent() override;

  void initWithRef(const std::string& ref, const std::string& type, const nlohmann::json& styles,
                   const nlohmann::json& attributes, const std::vector<std::string>& events,
                   std::weak_ptr<WXSDKInstance> weexInstance) override;
  std::shared_ptr<UIView> loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void layoutDidFinish() override;
  void removeFromSuperview() override;
  void updateAttributes(const nlohmann::json& attributes) override;
  void insertSubview(const std::shared_ptr<WXComponent>& subcomponent, int64_t atIndex) override;
  void addEvent(const std::string& event) override;
  void removeEvent(const std::string& event) override;

  std::shared_ptr<VNMap> map() const { return map_; }
  // Whether the page listens to an event of the table; false for any other name.
  bool listening(const std::string& event) const;

  // ---- exported methods ----
  void getCenterLocation(const WXMethodCall& call);
  void getUserLocation(const WXMethodCall& call);
  void getRegion(const WXMethodCall& call);
  void getScale(const WXMethodCall& call);
  void getSkew(const WXMethodCall& call);
  void getRotate(const WXMethodCall& call);
  void includePoints(const WXMethodCall& call);
  void moveToLocation(const WXMethodCall& call);
  void translateMarker(const WXMethodCall& call);
  void moveAlong(const WXMethodCall& call);
  void addGroundOverlay(const WXMethodCall& call);
  void updateGroundOverlay(const WXMethodCall& call);
  void removeGroundOverlay(const WXMethodCall& call);
  void addMarkers(const WXMethodCall& call);
  void removeMarkers(const WXMethodCall& call);
  void initMarkerCluster(const WXMethodCall& call);
  void on(const WXMethodCall& call);
  void setLocMarkerIcon(const WXMethodCall& call);

  void customCalloutUpdate(const NSNotification& notification);

 private:
  void installEventHandle();

  std::shared_ptr<VNMap> map_;
  std::shared_ptr<MapServiceMapView> mapView_;
  bool bindtap_ = false, bindmarkertap_ = false, bindcontroltap_ = false, bindcallouttap_ = false;
  bool bindupdated_ = false, bindregionchange_ = false, bindpoitap_ = false, bindlabeltap_ = false;
  bool binduserlocationchange_ = false, bindanchorpointtap_ = false;
};

// The component, its exported methods and the name "map".
void registerVNMapComponent(ClassTable& table);
