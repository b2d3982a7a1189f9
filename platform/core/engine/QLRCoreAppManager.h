#pragma once
// The apps the engine runs; this runtime runs one, the bundle's. Main thread only.
#include <memory>
#include <vector>

class QLRCoreApp;

class QLRCoreAppManager {
 public:
  std::shared_ptr<QLRCoreApp> getFirstApp() const { return apps_.empty() ? nullptr : apps_.front(); }
  void addApp(std::shared_ptr<QLRCoreApp> app) { apps_.push_back(std::move(app)); }
  const std::vector<std::shared_ptr<QLRCoreApp>>& apps() const { return apps_; }

 private:
  std::vector<std::shared_ptr<QLRCoreApp>> apps_;
};
