#pragma once
// The column picker: a sheet with Cancel and OK over one wheel per column that slides up
// from the bottom over a dimmed screen, and answers through its blocks. Main thread only;
// it lives while it is in the key window (the plugin refers to it weakly).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIView.h"

class VNZPPickerView : public UIView,
                       public UIPickerViewDataSource,
                       public UIPickerViewDelegate,
                       public UIGestureRecognizerDelegate {
 public:
  using ArrayBlock = std::function<void(const nlohmann::json& values)>;
  static constexpr double kAnimationDuration = 0.35;

  const nlohmann::json& dataRange() const { return dataRange_; }
  const nlohmann::json& dataValue() const { return dataValue_; }
  void setConfirmBlock(ArrayBlock b) { confirmBlock_ = std::move(b); }
  void setChangeBlock(ArrayBlock b) { changeBlock_ = std::move(b); }
  void setCancelBlock(std::function<void()> b) { cancelBlock_ = std::move(b); }
  bool isAnimating() const { return isAnimating_; }

  // The sheet and the system picker inside it, made on first use.
  std::shared_ptr<UIView> pickerView();
  std::shared_ptr<UIPickerView> picker();

  void showWithData(const nlohmann::json& data);
  void updateData(const nlohmann::json& data);
  void configPickerData(const nlohmann::json& data);
  void refreshPicker();
  void configPickerView();
  void _show();
  void _hide();
  void _cancel();
  void _done();

  int64_t numberOfComponentsInPickerView(UIPickerView&) override;
  int64_t numberOfRowsInComponent(UIPickerView&, int64_t component) override;
  std::optional<std::string> titleForRow(UIPickerView&, int64_t row, int64_t component) override;
  std::optional<double> rowHeightForComponent(UIPickerView&, int64_t) override { return 44; }
  std::optional<Done> didSelectRow(UIPickerView&, int64_t row, int64_t component) override;
  // Taps on the sheet stay with the sheet; only the backdrop cancels.
  std::optional<bool> gestureRecognizer(UIGestureRecognizer&, UITouch& touch) override;
  using UIGestureRecognizerDelegate::gestureRecognizer;

 private:
  nlohmann::json dataRange_ = nlohmann::json::array();
  nlohmann::json dataValue_ = nlohmann::json::array();
  ArrayBlock confirmBlock_, changeBlock_;
  std::function<void()> cancelBlock_;
  std::shared_ptr<UIView> pickerView_;
  std::shared_ptr<UIPickerView> picker_;
  bool isAnimating_ = false;
};
