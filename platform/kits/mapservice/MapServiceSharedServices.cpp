/*
 * Keeps the kit's API key and HTTPS switch in one process-wide object. Every access takes the same
 * mutex, and the key is returned as a copy, so a later setApiKey cannot change a string already
 * handed out.
 */
#include "platform/kits/mapservice/MapServiceSharedServices.h"

MapServiceSharedServices& MapServiceSharedServices::sharedServices() {
  static MapServiceSharedServices services;
  return services;
}

std::string MapServiceSharedServices::apiKey() const {
  std::lock_guard lock(mutex_);
  return apiKey_;
}

void MapServiceSharedServices::setApiKey(std::string key) {
  std::lock_guard lock(mutex_);
  apiKey_ = std::move(key);
}

bool MapServiceSharedServices::enableHTTPS() const {
  std::lock_guard lock(mutex_);
  return https_;
}

void MapServiceSharedServices::setEnableHTTPS(bool on) {
  std::lock_guard lock(mutex_);
  https_ = on;
}

void MapServiceSharedServices::reset() {
  std::lock_guard lock(mutex_);
  apiKey_.clear();
  https_ = false;
}
