/*
 * Holds the phone's simulated location world and passes changes on to listeners. Setters store the
 * new value first and notify afterwards, so a listener that reads back sees the new state. The
 * permission prompt is answered by a task on the main queue, and a generation number ties that
 * task to the prompt and answer it was queued for.
 */
#include "platform/device/DeviceLocation.h"

#include <cstdio>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

DeviceLocation& DeviceLocation::current() {
  static DeviceLocation location;
  return location;
}

void DeviceLocation::setServicesEnabled(bool on) {
  // Setting the same value again is silent; listeners hear only of real changes.
  if (on == servicesEnabled_) return;
  servicesEnabled_ = on;
  notifyAuthorization();
}

void DeviceLocation::setPermission(LocationPermission permission) {
  // Closing the prompt comes before the comparison, so even an unchanged permission closes it and
  // outdates a queued answer.
  promptOpen_ = false;
  ++promptGeneration_;
  if (permission == permission_) return;
  permission_ = permission;
  notifyAuthorization();
}

void DeviceLocation::setReducedAccuracy(bool reduced) {
  if (reduced == reducedAccuracy_) return;
  reducedAccuracy_ = reduced;
  notifyAuthorization();
}

void DeviceLocation::setPromptAnswer(PromptAnswer answer) {
  promptAnswer_ = answer;
  if (promptOpen_) answerPrompt();
}

void DeviceLocation::requestAuthorization(bool always) {
  // A request that shows no prompt is not counted in promptsShown_ either.
  if (permission_ != LocationPermission::NotDetermined || promptOpen_ || !servicesEnabled_) return;
  promptOpen_ = true;
  promptAsksAlways_ = always;
  ++promptsShown_;
  answerPrompt();
}

// The user reads the prompt and taps on a later turn, never inside the app's request.
void DeviceLocation::answerPrompt() {
  if (promptAnswer_ == PromptAnswer::Wait) return;
  // If an answer is queued as 5 and a newer one as 6, the first task finds 5 != 6 and does
  // nothing.
  const uint64_t generation = ++promptGeneration_;
  DispatchQueue::main()->async([generation] {
    auto& self = current();
    if (!self.promptOpen_ || generation != self.promptGeneration_) return;
    self.promptOpen_ = false;
    if (self.promptAnswer_ == PromptAnswer::Wait) return;
    self.permission_ = self.promptAnswer_ == PromptAnswer::Deny ? LocationPermission::Denied
                       : self.promptAsksAlways_                 ? LocationPermission::AuthorizedAlways
                                                                : LocationPermission::AuthorizedWhenInUse;
    self.notifyAuthorization();
  });
}

void DeviceLocation::feed(std::vector<LocationFix> fixes) {
  // Also keeps back() below valid.
  if (fixes.empty()) return;
  for (auto& fix : fixes)
    if (fix.timestamp == 0) fix.timestamp = Clock::timeIntervalSince1970();
  current_ = fixes.back();
  // Iterates over a copy, so a listener may add or remove listeners during the call. One removed
  // in this round can still be called once.
  auto listeners = listeners_;
  for (auto& [token, l] : listeners)
    if (l.fixes) l.fixes(fixes);
}

void DeviceLocation::fail(int64_t errorCode) {
  auto listeners = listeners_;
  for (auto& [token, l] : listeners)
    if (l.failed) l.failed(errorCode);
}

void DeviceLocation::feedHeading(CompassReading reading) {
  if (reading.timestamp == 0) reading.timestamp = Clock::timeIntervalSince1970();
  heading_ = reading;
  auto listeners = listeners_;
  for (auto& [token, l] : listeners)
    if (l.heading) l.heading(reading);
}

void DeviceLocation::addGeocoderPlaces(const std::vector<GeocoderPlace>& places) {
  for (const auto& place : places) {
    // Points match by exact equality, so nearly equal coordinates stay separate entries. A
    // replacement moves to the end.
    std::erase_if(places_, [&](const GeocoderPlace& p) {
      return p.latitude == place.latitude && p.longitude == place.longitude;
    });
    places_.push_back(place);
  }
}

void DeviceLocation::noteGeocoder(const std::string& what, double latitude, double longitude) {
  char text[96];
  // Latitude 48.8584 and longitude 2.2945 give "asked 48.858400,2.294500". Longer text is cut to
  // fit the buffer.
  std::snprintf(text, sizeof text, "%s %.6f,%.6f", what.c_str(), latitude, longitude);
  geocoderLog_.push_back(text);
}

int DeviceLocation::addListener(Listener listener) {
  // Tokens count upwards and reset does not restart them. The map is ordered by token, so
  // listeners are called in the order they were added.
  listeners_[nextToken_] = std::move(listener);
  return nextToken_++;
}

void DeviceLocation::removeListener(int token) { listeners_.erase(token); }

void DeviceLocation::notifyAuthorization() {
  auto listeners = listeners_;
  for (auto& [token, l] : listeners)
    if (l.authorizationChanged) l.authorizationChanged();
}

void DeviceLocation::reset() {
  servicesEnabled_ = true;
  permission_ = LocationPermission::NotDetermined;
  reducedAccuracy_ = false;
  promptAnswer_ = PromptAnswer::Allow;
  promptOpen_ = false;
  promptAsksAlways_ = false;
  promptsShown_ = 0;
  // Counted up rather than zeroed, so an answer queued before the reset cannot match a later
  // prompt.
  ++promptGeneration_;
  current_.reset();
  heading_.reset();
  places_.clear();
  geocoderDelay_ = 0;
  geocoderLog_.clear();
}
