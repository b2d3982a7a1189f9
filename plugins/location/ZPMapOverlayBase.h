#pragma once
// Base of the maps feature's overlays (shapes and routes): the page's UUID, the map view it
// is on (a back-reference only that map view sets and clears) and whether it is hidden. The
// plugin's registry owns it. Main thread only.
#include <memory>
#include <string>

#include "platform/runtime/NSObject.h"

class ZPMAMapView;

class ZPMapOverlayBase : public NSObject {
 public:
  ~ZPMapOverlayBase() override = default;

  const std::string& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  std::shared_ptr<ZPMAMapView> belongMapview() const { return belongMapview_.lock(); }
  void setBelongMapview(const std::shared_ptr<ZPMAMapView>& mapView) { belongMapview_ = mapView; }
  bool hidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

 private:
  std::string UUID_;
  std::weak_ptr<ZPMAMapView> belongMapview_;
  bool hidden_ = false;
};
