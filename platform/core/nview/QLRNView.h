#pragma once
// The core's base of native views placed in a page's window: made by class name from the
// feature list's view types (or by a feature's plugin), it carries its ids, the type it was
// made for, its options and the plugin that made it (held weakly: the plugin keeps its views).
// Main thread only; the window that shows it holds it in its tree.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/UIView.h"

class ZPPlugin;

class QLRNView : public UIView {
 public:
  QLRNView() = default;

  // Made by name: the options of the page (null when none). Subclasses read their own.
  virtual void initWithOptions(const nlohmann::json& options);
  void initWithFrame(const CGRect& frame, const nlohmann::json& withOptions, const std::shared_ptr<ZPPlugin>& withJsContext);

  const std::optional<std::string>& viewName() const { return viewName_; }
  void setViewName(std::optional<std::string> name) { viewName_ = std::move(name); }
  const std::optional<std::string>& viewUUID() const { return viewUUID_; }
  void setViewUUID(std::optional<std::string> uuid) { viewUUID_ = std::move(uuid); }
  const std::optional<std::string>& jsCallbackId() const { return jsCallbackId_; }
  void setJsCallbackId(std::optional<std::string> callbackId) { jsCallbackId_ = std::move(callbackId); }
  // The view type name the view was made for.
  const std::optional<std::string>& identity() const { return identity_; }
  void setIdentity(std::optional<std::string> type) { identity_ = std::move(type); }
  std::shared_ptr<ZPPlugin> JSContext() const { return JSContext_.lock(); }
  void setJSContext(const std::shared_ptr<ZPPlugin>& plugin) { JSContext_ = plugin; }
  // The view's option dictionary; null when it was made without.
  const nlohmann::json& options() const { return options_; }
  virtual void setOptions(nlohmann::json options) { options_ = std::move(options); }
  // The id of the window the view sits in, when it sits in one.
  const std::optional<std::string>& parent() const { return parent_; }
  void setParent(std::optional<std::string> windowId) { parent_ = std::move(windowId); }

  // Places the view in its window's bounds by its options ("top", "left", "width", "height":
  // pixels or "N%"); without any of them it fills the bounds.
  virtual void layoutInBounds(const CGRect& bounds);

 private:
  std::optional<std::string> viewName_;
  std::optional<std::string> viewUUID_;
  std::optional<std::string> jsCallbackId_;
  std::optional<std::string> identity_;
  std::weak_ptr<ZPPlugin> JSContext_;
  nlohmann::json options_;
  std::optional<std::string> parent_;
};
