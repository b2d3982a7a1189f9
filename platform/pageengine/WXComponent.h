#pragma once
// Base of native-page components. The engine makes one by class name and calls
// initWithRef (a subclass calls the base first), then addEvent for each event the page
// listens to from the start, then builds the view (loadView, the frame from the styles,
// viewDidLoad), inserts it into its parent (insertSubview) and calls layoutDidFinish. Later
// updates call updateAttributes / updateStyles with the changed values only, after the base
// merged them; removal calls removeFromSuperview and viewDidUnload. Events go to the page
// through fireEvent, only while it listens. Main thread only; the page instance owns its
// components, a parent its children.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"

class UIView;
class WXSDKInstance;

class WXComponent : public NSObject {
 public:
  virtual void initWithRef(const std::string& ref, const std::string& type, const nlohmann::json& styles,
                           const nlohmann::json& attributes, const std::vector<std::string>& events,
                           std::weak_ptr<WXSDKInstance> weexInstance);

  const std::string& ref() const { return ref_; }
  const std::string& type() const { return type_; }
  const nlohmann::json& attributes() const { return attributes_; }
  const nlohmann::json& styles() const { return styles_; }
  const std::vector<std::shared_ptr<WXComponent>>& subcomponents() const { return subcomponents_; }
  std::shared_ptr<WXComponent> supercomponent() const { return supercomponent_.lock(); }
  std::shared_ptr<WXSDKInstance> weexInstance() const { return weexInstance_.lock(); }
  // Whether a page listens to the event.
  bool listensTo(const std::string& event) const { return events_.contains(event); }

  // The view, built on first use; none when loadView answered none.
  std::shared_ptr<UIView> view();
  bool isViewLoaded() const { return viewLoaded_; }

  // Hands the event to the page when it listens.
  void fireEvent(const std::string& name, const nlohmann::json& params);
  // The size, in page lengths, used when the styles give no width or height.
  void vn_setDefaultWidthPixel(double width, double defaultHeightPixel);

  // ---- hooks ----
  virtual std::shared_ptr<UIView> loadView();
  virtual void viewDidLoad() {}
  virtual void viewDidUnload() {}
  virtual void layoutDidFinish() {}
  // The base takes the view out of its superview.
  virtual void removeFromSuperview();
  virtual void updateAttributes(const nlohmann::json&) {}
  virtual void updateStyles(const nlohmann::json&) {}
  // The base puts the child's view into this view at the index (at the end when out of range).
  virtual void insertSubview(const std::shared_ptr<WXComponent>& subcomponent, int64_t atIndex);
  virtual void addEvent(const std::string&) {}
  virtual void removeEvent(const std::string&) {}

  // ---- the engine's side ----
  void pageAddsEvent(const std::string& event);
  void pageRemovesEvent(const std::string& event);
  void pageUpdatesAttributes(const nlohmann::json& changed);
  void pageUpdatesStyles(const nlohmann::json& changed);
  void addSubcomponent(const std::shared_ptr<WXComponent>& child, int64_t atIndex);
  void removeSubcomponent(const WXComponent& child);
  // The view's frame from the styles ("left", "top", "width", "height", page lengths).
  CGRect calculatedFrame() const;
  // Sets the view's frame and tells layoutDidFinish.
  void layout();

 private:
  std::string ref_;
  std::string type_;
  nlohmann::json styles_ = nlohmann::json::object();
  nlohmann::json attributes_ = nlohmann::json::object();
  std::set<std::string> events_;
  std::weak_ptr<WXSDKInstance> weexInstance_;
  std::weak_ptr<WXComponent> supercomponent_;
  std::vector<std::shared_ptr<WXComponent>> subcomponents_;
  std::shared_ptr<UIView> view_;
  bool viewLoaded_ = false;
  double defaultWidth_ = 0;
  double defaultHeight_ = 0;
};
