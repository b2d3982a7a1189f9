#pragma once
// Posting the page-event notifications whose object or user info has a shape of its own
// (QLRCoreNotifications.h): progress, the title bar's search input, a group's selection.
// Main thread, like every frame notification.
#include <memory>
#include <string>

class NSDictionary;
class QLRCoreAppFrame;

class QLRCoreFrameEvents {
 public:
  // The page's load progress, 0 to 1: object [frame, progress].
  static void postProgress(const std::shared_ptr<QLRCoreAppFrame>& frame, double progress);
  // {"NwindowId": windowId, key: value}, texts as the title bar reports them.
  static std::shared_ptr<NSDictionary> searchInputObject(const std::string& windowId, const std::string& key,
                                                         const std::string& value);
  // One of the four search-input notifications; `key` "text" or "focus".
  static void postSearchInput(const char* name, const std::string& windowId, const std::string& key,
                              const std::string& value);
  // A window group selected the page at `index`.
  static void postGroupSelectchanged(const std::string& groupId, int64_t index);
};
