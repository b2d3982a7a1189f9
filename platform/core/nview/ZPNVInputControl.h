#pragma once
// An input box drawn into a native view: a text field (its slaveView) placed by the page's
// position, styled by the input styles, answering focus, blur and completion to the page's
// callbacks through the native view's context. Owned by the native view's content view.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/UIView.h"

class UITextField;
class ZPNativeView;

class ZPNVInputControl : public UIView {
 public:
  ZPNVInputControl(std::optional<std::string> controlID, nlohmann::json position, nlohmann::json styles);
  ~ZPNVInputControl() override;

  const std::optional<std::string>& controlID() const { return controlID_; }
  const nlohmann::json& position() const { return position_; }
  const nlohmann::json& styles() const { return styles_; }
  // The text field; made with the control.
  std::shared_ptr<UITextField> slaveView() const { return slaveView_; }
  bool isFocused() const;
  // Gives or takes the keyboard focus.
  void setFocus(bool focus);
  // The native view whose callbacks the control answers through (held weakly).
  void setOwner(const std::shared_ptr<ZPNativeView>& owner) { owner_ = owner; }

  // Places the control in the owner's bounds by its position.
  void layoutInBounds(const CGRect& bounds);

 protected:
  void layoutSubviews() override;

 private:
  class FieldDelegate;
  void answer(const char* styleKey, const std::string& type);

  const std::optional<std::string> controlID_;
  const nlohmann::json position_;
  const nlohmann::json styles_;
  std::shared_ptr<UITextField> slaveView_;
  std::shared_ptr<FieldDelegate> delegate_;
  std::weak_ptr<ZPNativeView> owner_;
};
