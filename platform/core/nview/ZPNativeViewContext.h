#pragma once
// What a native view's owner (the plugin that made it) offers the view: answers to page
// callbacks in a given web view, and the drag steps the core asks for. Main thread only;
// a view holds its context weakly.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

class UIView;

class ZPNativeViewContext {
 public:
  virtual ~ZPNativeViewContext() = default;
  // A success answer (status 1) with `withJSON` to `callbackId` in the web view `inWebview`.
  virtual void toSucessCallback(const std::string& callbackId, const std::string& inWebview,
                                const nlohmann::json& withJSON, bool keepCallback) = 0;
  // A drag step of the core on the view: 2 show, 3 hide, 4 close.
  virtual void drag_view(const std::shared_ptr<UIView>& view, int64_t doAction) = 0;
};
