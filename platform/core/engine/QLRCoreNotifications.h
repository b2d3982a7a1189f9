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

// ---- a window's page events (object: the frame, unless said otherwise) ----
inline constexpr const char* QLRCoreAppFrameDidLoadNotificationKey = "QLRCoreAppFrameDidLoadNotificationKey";
inline constexpr const char* QLRCoreAppFrameWillLoadNotificationKey = "QLRCoreAppFrameWillLoadNotificationKey";
inline constexpr const char* QLRCoreAppFrameTitleUpdaedNotificationKey = "QLRCoreAppFrameTitleUpdaedNotificationKey";
inline constexpr const char* QLRCoreAppFrameShowNotificationKey = "QLRCoreAppFrameShowNotificationKey";
inline constexpr const char* QLRCoreAppFrameHideNotificationKey = "QLRCoreAppFrameHideNotificationKey";
// userInfo of the three: nlohmann::json, an object ({"type", "progress", ...}).
inline constexpr const char* QLRCoreAppFramePopGestureStartNotificationKey = "QLRCoreAppFramePopGestureStartNotificationKey";
inline constexpr const char* QLRCoreAppFramePopGestureMoveNotificationKey = "QLRCoreAppFramePopGestureMoveNotificationKey";
inline constexpr const char* QLRCoreAppFramePopGestureEndNotificationKey = "QLRCoreAppFramePopGestureEndNotificationKey";
inline constexpr const char* QLRCoreAppFrameMaskClickNotificationKey = "QLRCoreAppFrameMaskClickNotificationKey";
inline constexpr const char* QLRCoreAppFrameRecoveryEventName = "QLRCoreAppFrameRecoveryEventName";
// userInfo: nlohmann::json (an object when the bounce has details).
inline constexpr const char* QLRCoreAppFrameSlideBounceNotificationKey = "QLRCoreAppFrameSlideBounceNotificationKey";
// object: none; userInfo: nlohmann::json {"id": the group's window id, "page": the selected index}.
inline constexpr const char* H5CoreWebviewGroupSelectchanged = "H5CoreWebviewGroupSelectchanged";
inline constexpr const char* QLRCoreAppFrameRenderedNotificationKey = "QLRCoreAppFrameRenderedNotificationKey";
inline constexpr const char* QLRCoreAppFrameResizeNotificationKey = "QLRCoreAppFrameResizeNotificationKey";
inline constexpr const char* QLRCoreAppFrameRenderingNotificationKey = "QLRCoreAppFrameRenderingNotificationKey";
// object: an NSArray of the frame and an NSNumber, the progress from 0 to 1.
inline constexpr const char* QLRCoreAppFrameProgressChangeNotificationKey = "QLRCoreAppFrameProgressChangeNotificationKey";
// The pull-to-refresh of the window ended (the page is told to refresh).
inline constexpr const char* QLRCoreAppFrameRefreshTableHeaderEndNotificationKey =
    "QLRCoreAppFrameRefreshTableHeaderEndNotificationKey";
// The title bar's search input. object: an NSDictionary of NSString keys and values:
// "NwindowId" the window's id, and "text" the input's text or "focus" "true" / "false"
// (QLRCoreFrameEvents::searchInputObject builds one).
inline constexpr const char* QLRCoreAppFrameTitleNViewSearchInputChangedNotificationKey =
    "QLRCoreAppFrameTitleNViewSearchInputChangedNotificationKey";
inline constexpr const char* QLRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey =
    "QLRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey";
inline constexpr const char* QLRCoreAppFrameTitleNViewSearchInputClickedNotificationKey =
    "QLRCoreAppFrameTitleNViewSearchInputClickedNotificationKey";
inline constexpr const char* QLRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey =
    "QLRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey";
// A load the window's page started was intercepted (overrideUrlLoading); userInfo:
// nlohmann::json {"url": the URL}.
inline constexpr const char* QLRCoreAppFrameOverrideUrlLoadingNotificationKey =
    "QLRCoreAppFrameOverrideUrlLoadingNotificationKey";
