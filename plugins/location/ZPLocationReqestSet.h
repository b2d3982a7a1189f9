#pragma once
// The open requests of the geolocation feature, by provider name, each provider's in the
// order they came. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ZPLocationReqest;

class ZPLocationReqestSet {
 public:
  using Requests = std::vector<std::shared_ptr<ZPLocationReqest>>;

  // Appends to its provider's list; a request without a provider is ignored.
  void addLocationRequest(const std::shared_ptr<ZPLocationReqest>& request);
  void removeLocationRequest(const std::shared_ptr<ZPLocationReqest>& request);
  // The open request with that watch id, compared without regard to case; null when none.
  std::shared_ptr<ZPLocationReqest> getRequestByWathId(const std::string& watchId) const;
  // A copy of the provider's list, so that answering may remove requests while it is walked.
  std::optional<Requests> getLocationReq(const std::string& providerName) const;
  bool isReqEmpty(const std::string& providerName) const;

 private:
  std::map<std::string, Requests> requests_;
};
