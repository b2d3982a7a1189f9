#pragma once
// Sends one request of the shared search client with a given delegate, then gives the client
// its delegate back. The client answers a request to the delegate it had when the request was
// sent, so the sender gets its answer and everyone else keeps theirs. Main thread only.
#include <functional>
#include <memory>

#include "platform/kits/mapservice/MapServiceSearch.h"

class ZPMapSearchClientTurn {
 public:
  static void send(MapServiceSearch& search, std::weak_ptr<MapServiceSearchDelegate> sender,
                   const std::function<void()>& request) {
    auto previous = search.delegate();
    search.setDelegate(std::move(sender));
    request();
    search.setDelegate(std::move(previous));
  }
};
