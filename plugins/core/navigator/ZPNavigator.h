#pragma once
// The navigator feature: the device's and the app frame's facts (safe area, status bar,
// notch, orientation, permissions, signature) and a few app-wide settings (cookies, full
// screen, status bar, user agent, shortcut, splash). Keeps no state. Main thread only.
#include <cstdint>
#include <string>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;

class ZPNavigator : public ZPPlugin {
 public:
  ZPSyncResult getSafeAreaInsets(const ZPMethod& command);
  void setCookie(const ZPMethod& command);
  void removeCookie(const ZPMethod& command);
  void removeSessionCookie(const ZPMethod& command);
  void removeAllCookie(const ZPMethod& command);
  ZPSyncResult getCookie(const ZPMethod& command);
  void createShortcut(const ZPMethod& command);
  void closeSplashscreen(const ZPMethod& command);
  void setFullscreen(const ZPMethod& command);
  ZPSyncResult isBackground(const ZPMethod& command);
  ZPSyncResult hasSplashscreen(const ZPMethod& command);
  void setStatusBarStyle(const ZPMethod& command);
  ZPSyncResult getStatusBarStyle(const ZPMethod& command);
  ZPSyncResult getUiStyle(const ZPMethod& command);
  void setStatusBarBackground(const ZPMethod& command);
  ZPSyncResult getStatusBarBackground(const ZPMethod& command);
  ZPSyncResult getStatusbarHeight(const ZPMethod& command);
  ZPSyncResult isImmersedStatusbar(const ZPMethod& command);
  ZPSyncResult hasNotchInScreen(const ZPMethod& command);
  ZPSyncResult setUserAgent(const ZPMethod& command);
  ZPSyncResult getUserAgent(const ZPMethod& command);
  ZPSyncResult isFullScreen(const ZPMethod& command);
  void requestPermission(const ZPMethod& command);
  ZPSyncResult checkPermission(const ZPMethod& command);
  ZPSyncResult getOrientation(const ZPMethod& command);
  ZPSyncResult getSignature(const ZPMethod& command);
  ZPSyncResult isRoot(const ZPMethod& command);
  ZPSyncResult isSimulator(const ZPMethod& command);

  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // Status text to the permission table's index: authorized 0, denied 1, undetermined 2, unknown 3.
  static int64_t getStatusWithAuthStr(const std::string& status);
  static int64_t checkCameraPermission();
  static int64_t checkGalleryPermission();
  static int64_t checkLocationPermission();
  static int64_t checkContactsPermission();
  static int64_t checkNotifitionPermission();
  static int64_t checkRecordPermission();
};

void registerZPNavigator(ClassTable& table);
