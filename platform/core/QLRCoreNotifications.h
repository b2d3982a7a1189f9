#pragma once
// Names of the notifications the core posts. Frame events carry the frame as object.
inline constexpr const char* QLRCoreAppFrameDidCloseNotificationKey = "QLRCoreAppFrameDidCloseNotificationKey";
inline constexpr const char* QLRCoreAppFrameWillCloseNotificationKey = "QLRCoreAppFrameWillCloseNotificationKey";
inline constexpr const char* QLRCoreAppFrameDidOpenNotificationKey = "QLRCoreAppFrameDidOpenNotificationKey";
// userInfo: OpenURLRequest.
inline constexpr const char* QLRCoreOpenUrlNotification = "QLRCoreOpenUrlNotification";
// userInfo: NSUserActivity.
inline constexpr const char* QLRCoreOpenUniversalLinksNotification = "QLRCoreOpenUniversalLinksNotification";
// object: the frame whose page failed to load.
inline constexpr const char* QLRCoreAppFrameLoadFailedNotificationKey = "QLRCoreAppFrameLoadFailedNotificationKey";
