/*
 * Reads limits from JSON on top of the built-in defaults and keeps one process-wide set behind a
 * mutex. Readers get a copy, so a later change does not alter the limits they already hold.
 */
#include "platform/foundation/ResourceLimits.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/runtime/NSData.h"

namespace {
// A function-local static is built on first use, so the lock also works for calls made during
// static initialisation.
std::mutex& limitsMutex() {
  static std::mutex mutex;
  return mutex;
}

ResourceLimits& limitsSlot() {  // guarded by limitsMutex()
  static ResourceLimits limits;
  return limits;
}

template <class T>
void readPositive(const nlohmann::json& object, const char* key, T& into) {
  auto it = object.find(key);
  // Writing the test as !(x > 0) also turns away NaN. Booleans and numeric strings are not numbers
  // to nlohmann, so they leave the default in place.
  if (it == object.end() || !it->is_number() || !(it->template get<double>() > 0)) return;
  into = it->template get<T>();
}
}  // namespace

ResourceLimits ResourceLimits::fromJSON(const nlohmann::json& limits) {
  ResourceLimits out;
  if (!limits.is_object()) return out;
  readPositive(limits, "unzipBytes", out.unzipBytes);
  readPositive(limits, "picturePixels", out.picturePixels);
  readPositive(limits, "xhrBodyBytes", out.xhrBodyBytes);
  readPositive(limits, "xhrRequestSeconds", out.xhrRequestSeconds);
  readPositive(limits, "mediaSourceBytes", out.mediaSourceBytes);
  readPositive(limits, "mediaSourceSeconds", out.mediaSourceSeconds);
  readPositive(limits, "requestSeconds", out.requestSeconds);
  readPositive(limits, "dataLength", out.dataLength);
  readPositive(limits, "mapMarkers", out.mapMarkers);
  readPositive(limits, "mapMarkersPerCall", out.mapMarkersPerCall);
  return out;
}

ResourceLimits ResourceLimits::current() {
  std::lock_guard lock(limitsMutex());
  return limitsSlot();
}

void ResourceLimits::setCurrent(const ResourceLimits& limits) {
  {
    std::lock_guard lock(limitsMutex());
    limitsSlot() = limits;
  }
  // Runs after the inner scope has released the mutex, so the lock is not held during the call
  // into the data class.
  NSMutableData::setMaximumLength(static_cast<uint64_t>(limits.dataLength));
}
