#pragma once
// Downloads pictures over HTTP(S) on a global queue and tells a delegate; saves the bytes
// to a given path first. Only http and https, at most 20 redirects and 64 MB. Stateless;
// any thread. The delegate is held weakly: a delegate gone by the end hears nothing.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class H5CoreImageLoaderDelegate;

class H5CoreImageLoader {
 public:
  static H5CoreImageLoader& shared();
  void loadImage(const std::string& url, const std::optional<std::string>& savePath,
                 std::weak_ptr<H5CoreImageLoaderDelegate> delegate, const nlohmann::json& withUserInfo);
  // Makes this loader the core's (QLRCoreImageLoader), for plugins outside the file feature.
  static void installAsCoreLoader();
};
