#pragma once
// Plain values of the UI framework: orientations and masks, status-bar styles and
// animations, idioms, and the records the system hands to the app delegate.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Interface orientations.
inline constexpr int64_t UIInterfaceOrientationUnknown = 0;
inline constexpr int64_t UIInterfaceOrientationPortrait = 1;
inline constexpr int64_t UIInterfaceOrientationPortraitUpsideDown = 2;
inline constexpr int64_t UIInterfaceOrientationLandscapeRight = 3;
inline constexpr int64_t UIInterfaceOrientationLandscapeLeft = 4;

// Orientation masks: 1 << orientation.
inline constexpr int64_t UIInterfaceOrientationMaskPortrait = 1 << 1;
inline constexpr int64_t UIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2;
inline constexpr int64_t UIInterfaceOrientationMaskLandscapeRight = 1 << 3;
inline constexpr int64_t UIInterfaceOrientationMaskLandscapeLeft = 1 << 4;
inline constexpr int64_t UIInterfaceOrientationMaskLandscape =
    UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
inline constexpr int64_t UIInterfaceOrientationMaskAll =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape | UIInterfaceOrientationMaskPortraitUpsideDown;
inline constexpr int64_t UIInterfaceOrientationMaskAllButUpsideDown =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape;

inline bool UIInterfaceOrientationIsLandscape(int64_t o) {
  return o == UIInterfaceOrientationLandscapeLeft || o == UIInterfaceOrientationLandscapeRight;
}

// Status bar.
inline constexpr int64_t UIStatusBarStyleDefault = 0;
inline constexpr int64_t UIStatusBarStyleLightContent = 1;
inline constexpr int64_t UIStatusBarStyleDarkContent = 3;
inline constexpr int64_t UIStatusBarAnimationNone = 0;
inline constexpr int64_t UIStatusBarAnimationFade = 1;
inline constexpr int64_t UIStatusBarAnimationSlide = 2;

// Device idioms.
inline constexpr int64_t UIUserInterfaceIdiomPhone = 0;
inline constexpr int64_t UIUserInterfaceIdiomPad = 1;

// A home-screen quick action.
struct UIApplicationShortcutItem {
  std::string type;
  std::string localizedTitle;
  nlohmann::json userInfo = nlohmann::json::object();
};

// A user activity, as handed over by a universal link.
struct NSUserActivity {
  std::string activityType = "NSUserActivityTypeBrowsingWeb";
  std::string webpageURL;
};

// The object of the open-URL event: the URL, then the options.
struct OpenURLRequest {
  std::string url;
  nlohmann::json options = nlohmann::json::object();
};
