#pragma once
// The maps feature's generic part: a registry of the native objects pages make (map views,
// shapes, routes, searches), by the UUID the page chose, and the actions that create, update,
// style, close and find them. An entry is never replaced. One object serves every page of the
// app (its frame context is the calling page), so a page finds a map view another page made.
// Making the objects is left to the subclass (ZPMap). Main thread only.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "plugins/location/ZPMapObjectTable.h"

class ClassTable;
class UIView;
class ZPMapView;

class ZPMapPlugin : public ZPPlugin {
 public:
  ~ZPMapPlugin() override;
  bool servesEveryPage() const override { return true; }

  // ---- actions ----
  void createObject(const ZPMethod& command);
  void updateObject(const ZPMethod& command);
  ZPSyncResult updateObjectSYNC(const ZPMethod& command);
  void setStyles(const ZPMethod& command);
  void execMethod(const ZPMethod& command);
  ZPSyncResult getMapById(const ZPMethod& command);

  // ---- for the objects and other features ----
  const ZPMapObjectTable& nativeOjbectDict() const { return objects_; }
  std::shared_ptr<NSObject> nativeObjectForKey(const std::string& uuid) const;
  // Both must be given; a key already present keeps its object.
  void insertGisOverlay(const std::shared_ptr<NSObject>& object, const std::string& withKey);
  // The registered object under the UUID when it is a view (the window feature places it).
  std::shared_ptr<UIView> __getNativeViewById(const std::string& uuid);

  // ---- made by the subclass (ZPMapPluginDelegate) ----
  virtual std::shared_ptr<ZPMapView> createMapViewWithArgs(const nlohmann::json& args);
  virtual std::shared_ptr<NSObject> createOverlayWithUUID(const std::string& uuid, const std::string& type,
                                                          const nlohmann::json& args, const std::string& inWebview);

  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

 protected:
  void dropObject(const std::string& uuid) { objects_.erase(uuid); }
  // Takes a map view out of its page and closes it; the UUIDs of the objects it held are
  // dropped from the registry when `dropItsObjects`.
  void closeMapView(const std::string& uuid, const std::shared_ptr<ZPMapView>& view, bool dropItsObjects);

 private:
  void removeFromItsPage(ZPMapView& view);

  ZPMapObjectTable objects_;
};

void registerZPMapPlugin(ClassTable& table);
