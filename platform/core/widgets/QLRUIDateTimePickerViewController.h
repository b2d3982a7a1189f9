#pragma once
// The core's date and time picker: a sheet at the bottom with Cancel and OK over wheels of
// year, month and day (date mode, 1) or hour and minute (time mode 0, count-down mode 3).
// OK or Cancel dismisses it, then tells the pick delegate (held weakly). Main thread only;
// owned by the controller that presents it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/widgets/QLRUIDateTimePickerViewControllerDelegate.h"
#include "platform/core/base/VNJLDate.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIViewController.h"

class QLRUIDateTimePickerViewController : public UIViewController,
                                          public UIPickerViewDataSource,
                                          public UIPickerViewDelegate {
 public:
  void setPickDelegate(const std::shared_ptr<QLRUIDateTimePickerViewControllerDelegate>& d) { delegate_ = d; }
  std::shared_ptr<QLRUIDateTimePickerViewControllerDelegate> pickDelegate() const { return delegate_.lock(); }
  const std::string& pickerTitle() const { return title_; }
  void setPickerTitle(std::string t) { title_ = std::move(t); }
  VNJLDate minimumDate() const { return minimum_; }
  void setMinimumDate(VNJLDate d) { minimum_ = d; }
  VNJLDate maximumDate() const { return maximum_; }
  void setMaximumDate(VNJLDate d) { maximum_ = d; }
  VNJLDate date() const { return date_; }
  void setDate(VNJLDate d) { date_ = d; }
  int64_t datePickerMode() const { return mode_; }
  void setDatePickerMode(int64_t m) { mode_ = m; }
  double countDownDuration() const { return countDown_; }
  void setCountDownDuration(double s) { countDown_ = s; }
  CGRect sourceRect() const { return rect_; }

  // Presents itself over the controller on screen; `rect` in `inView` is where a tablet points.
  void showFormRect(CGRect rect, const std::shared_ptr<UIView>& inView);
  // The date the wheels show, kept between the minimum and maximum in date mode.
  VNJLDate selectedDate();
  void done();
  void cancel();
  std::shared_ptr<UIPickerView> picker() const { return picker_; }

  int64_t numberOfComponentsInPickerView(UIPickerView&) override;
  int64_t numberOfRowsInComponent(UIPickerView&, int64_t component) override;
  std::optional<std::string> titleForRow(UIPickerView&, int64_t row, int64_t component) override;

 protected:
  void loadView() override;

 private:
  bool dateMode() const { return mode_ == 1 || mode_ == 2; }
  void finish(bool chosen);

  std::weak_ptr<QLRUIDateTimePickerViewControllerDelegate> delegate_;
  std::string title_;
  VNJLDate minimum_, maximum_, date_;
  int64_t mode_ = 1;
  double countDown_ = 0;
  CGRect rect_;
  std::shared_ptr<UIPickerView> picker_;
  bool finished_ = false;
};
