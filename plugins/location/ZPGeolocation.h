#pragma once
// The geolocation feature: getCurrentPosition, watchPosition and clearWatch. Checks that
// location services are on and the app may use them (asking the user when not decided),
// chooses a provider by the page's provider name and coordinate type, starts it, and answers
// each request with a position, optionally with an address; a watch is answered, kept, on
// every update until the page clears it. Every position answered is also kept in the user
// defaults ("VNADPosition", "QLRVexoLastPosInfomation"). The navigator and the core ask its
// class operations by name for the permission state. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/location/CLLocationManagerDelegate.h"
#include "plugins/location/ZPLocationReqestSet.h"
#include "plugins/location/ZPLocationServerDelegete.h"

class ClassTable;
class CLLocation;
class CLLocationManager;
struct ZPLocationReqest;

class ZPGeolocation : public ZPPlugin, public ZPLocationServerDelegete, public CLLocationManagerDelegate {
 public:
  ZPGeolocation();
  ~ZPGeolocation() override;

  // ---- actions ----
  void getCurrentPosition(const ZPMethod& command);
  void watchPosition(const ZPMethod& command);
  void clearWatch(const ZPMethod& command);

  // ---- class operations, reached by name ----
  static bool locationServicesEnabled();
  // "authorized", "denied" or "notDetermined".
  static std::string locationAuthorized();
  static bool locationReducedAccuracy();

  // ---- instance operations ----
  // 0 not determined, 1 restricted or denied, 3 otherwise.
  int64_t authorizeStatus();
  bool authorizeSystemStatus();
  // This plugin's provider of that name (null means "system"), made on first use and kept;
  // null when there is none or it may not be used.
  std::shared_ptr<ZPLocationServer> getLocationServerPorvider(const nlohmann::json& name);
  std::shared_ptr<ZPLocationServer> getPriorityLocationServerPorvider(const nlohmann::json& name);
  // "system", "amap" or "baidu" for a table name whose class exists; "" otherwise.
  std::string providerForname(const nlohmann::json& name);
  std::string errorMsgWithCode(int64_t code) override;

  // ---- from the providers (ZPGeolocationAnswers.cpp) ----
  using ZPLocationServerDelegete::locationServer;
  std::optional<Done> locationServer(ZPLocationServer& server, const Locations& locations,
                                     const std::shared_ptr<ZPLocationAddress>& address) override;
  std::optional<Done> amapLocationServer(ZPLocationServer& server, const Locations& locations,
                                         const std::shared_ptr<ZPLocationAddress>& address) override;
  std::optional<Done> locationServer(ZPLocationServer& server, const NSError& error) override;
  std::optional<Done> locationServer(ZPLocationServer& server, const std::shared_ptr<ZPLocationAddress>& address,
                                     const std::optional<NSError>& error) override;

  // ---- from the platform manager that asks for permission ----
  using CLLocationManagerDelegate::locationManager;
  std::optional<Done> locationManager(CLLocationManager& manager, int64_t status) override;
  std::optional<Done> locationManagerDidChangeAuthorization(CLLocationManager& manager) override;

 private:
  // A request waiting for the user's permission answer.
  struct Waiting {
    std::string callbackId;
    std::function<void()> continuation;
  };

  void acceptRequest(const ZPMethod& command, bool watch);
  void checkPermission(const std::string& callbackId, std::function<void()> continuation);
  void permissionAnswered(CLLocationManager& manager, int64_t status);
  void startRequest(const ZPMethod& command, bool watch, const std::string& callbackId);

  // ZPGeolocationAnswers.cpp
  void answer(const ZPLocationReqest& request, const CLLocation& location,
              const std::shared_ptr<ZPLocationAddress>& address, bool addressFailed);
  void storeLastPosition(const ZPLocationReqest& request, const CLLocation& location, double timestamp,
                         const std::string& resultJSON);
  void reverseGeocodeNext(ZPLocationServer& server);
  // Stops the provider and clears its queue once it serves nobody.
  void stopWhenIdle(ZPLocationServer& server);

  ZPLocationReqestSet requests_;
  std::map<std::string, std::shared_ptr<ZPLocationServer>> providers_;  // by lower-cased name
  bool allowsBackgroundLocationUpdates_ = false;
  int64_t locationDescription_ = 0;
  std::string callbackId_;  // of the latest getCurrentPosition or watchPosition
  std::vector<Waiting> requestLocationBlocks_;
  std::shared_ptr<CLLocationManager> locationManager_;  // only while asking for permission
  // The location each provider is reverse-geocoding, so that a late result for a location no
  // longer at the head of the queue is dropped.
  std::map<std::string, std::shared_ptr<CLLocation>> geocoding_;
};
