#pragma once
// The map service kit's privacy consent. Each of the kit's service classes takes the app's
// declarations on its own: that its privacy text was shown to the user and contained the
// kit's terms, and whether the user agreed. A class serves only once all three hold. Every
// declaration is recorded in order, for tests. Any thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The kit's classes that take consent.
enum class MapServiceKitClass { LocationManager, Search, MapView };

// The declared values.
inline constexpr int64_t MapServicePrivacyNotShown = 0;
inline constexpr int64_t MapServicePrivacyShown = 1;
inline constexpr int64_t MapServicePrivacyNotContained = 0;
inline constexpr int64_t MapServicePrivacyContained = 1;
inline constexpr int64_t MapServicePrivacyNotAgreed = 0;
inline constexpr int64_t MapServicePrivacyAgreed = 1;

class MapServicePrivacy {
 public:
  static MapServicePrivacy& shared();

  void updatePrivacyShow(MapServiceKitClass kitClass, int64_t showStatus, int64_t privacyInfo);
  void updatePrivacyAgree(MapServiceKitClass kitClass, int64_t agreeStatus);

  // The declarations a class received, in order: "show S I" and "agree A".
  std::vector<std::string> calls(MapServiceKitClass kitClass) const;
  bool serviceAllowed(MapServiceKitClass kitClass) const;

  // Nothing declared to any class.
  void reset();

 private:
  struct Consent {
    int64_t show = MapServicePrivacyNotShown;
    int64_t info = MapServicePrivacyNotContained;
    int64_t agree = MapServicePrivacyNotAgreed;
    std::vector<std::string> calls;
  };
  mutable std::mutex mutex_;
  std::map<MapServiceKitClass, Consent> consent_;  // guarded by mutex_
};
