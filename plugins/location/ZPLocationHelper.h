#pragma once
// One position for the runtime core, which calls getLocationTestAuthentication:
// withReslutBlock: by class name: the default provider is started with high accuracy and the
// first update, a failure or five seconds on the clock, whichever comes first, answers the
// block exactly once. The object keeps itself alive until then. Main thread only (its timer
// runs on the main run loop).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/NSObject.h"
#include "plugins/location/ZPLocationServerDelegete.h"

class NSTimer;

// result: {"lat", "lon", "accuracy", "type", "ts"}, or null; error: the provider's, or none.
using ZPLocationHelperResultBlock =
    std::function<void(const nlohmann::json& result, const std::optional<NSError>& error)>;

class ZPLocationHelper : public NSObject, public ZPLocationServerDelegete {
 public:
  static constexpr double kTimeout = 5;  // seconds

  // With `flag` set and the app not authorised, answers at once with nothing.
  static void getLocationTestAuthentication(bool flag, ZPLocationHelperResultBlock withReslutBlock);

  using ZPLocationServerDelegete::locationServer;
  std::optional<Done> locationServer(ZPLocationServer&, const Locations& locations,
                                     const std::shared_ptr<ZPLocationAddress>&) override;
  std::optional<Done> locationServer(ZPLocationServer&, const NSError& error) override;

 private:
  void start(ZPLocationHelperResultBlock block);
  void finish(const nlohmann::json& result, const std::optional<NSError>& error);

  std::shared_ptr<ZPLocationHelper> keepAlive_;
  ZPLocationHelperResultBlock block_;
  std::shared_ptr<ZPLocationServer> provider_;
  std::string coorType_;
  std::shared_ptr<NSTimer> timer_;
};
