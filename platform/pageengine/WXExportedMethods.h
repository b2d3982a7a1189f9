#pragma once
// Exported methods of native-page components and modules, kept in the class table: the class
// method "wx_export_method_<n>" (asynchronous) or "wx_export_method_sync_<n>" (synchronous)
// answers the selector text ("includePoints::"), and the instance method under that selector
// takes a WXMethodCall (a synchronous one answers the page's value). Pages call a method by
// the text before the first colon. Registration at start-up; lookups on the main thread.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/pageengine/WXMethodCall.h"
#include "platform/runtime/ClassTable.h"

class WXExportedMethods {
 public:
  static constexpr const char* kAsyncPrefix = "wx_export_method_";
  static constexpr const char* kSyncPrefix = "wx_export_method_sync_";

  template <class T>
  static void exportMethod(const std::string& className, const std::string& selector, void (T::*fn)(const WXMethodCall&));
  template <class T>
  static void exportSyncMethod(const std::string& className, const std::string& selector,
                               nlohmann::json (T::*fn)(const WXMethodCall&));

  struct Method {
    std::string selector;
    bool sync = false;
  };
  // The method pages call `name` on objects of `className`, along the superclass chain.
  static std::optional<Method> find(const std::string& className, const std::string& name);
  // Runs it; a synchronous method's value, null for an asynchronous one, empty when the object
  // has no such method.
  static std::optional<nlohmann::json> invoke(const std::string& className, NSObject& target, const Method& method,
                                              const WXMethodCall& call);

 private:
  // Adds the numbered class method that answers `selector`.
  static void addExportEntry(const std::string& className, const std::string& selector, bool sync);
};

template <class T>
void WXExportedMethods::exportMethod(const std::string& className, const std::string& selector,
                                     void (T::*fn)(const WXMethodCall&)) {
  ClassTable::shared().extend<T>(className).method(selector, fn);
  addExportEntry(className, selector, false);
}

template <class T>
void WXExportedMethods::exportSyncMethod(const std::string& className, const std::string& selector,
                                         nlohmann::json (T::*fn)(const WXMethodCall&)) {
  ClassTable::shared().extend<T>(className).method(selector, fn);
  addExportEntry(className, selector, true);
}
