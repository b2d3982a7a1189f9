#pragma once
// What the native-page map search module asks of its search object. Each completion is
// called once with a result of VNZeliCallbackUtility. Main thread only.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class VNMapModuleProtocol {
 public:
  using Completion = std::function<void(const nlohmann::json& result)>;
  virtual ~VNMapModuleProtocol() = default;
  virtual std::string getProvider() = 0;
  virtual void reverseGeocode(const nlohmann::json& options, Completion block) = 0;
  virtual void poiSearchNearBy(const nlohmann::json& options, Completion block) = 0;
  virtual void poiKeywordsSearch(const nlohmann::json& options, Completion block) = 0;
  virtual void inputTipsSearch(const nlohmann::json& options, Completion block) = 0;
};
