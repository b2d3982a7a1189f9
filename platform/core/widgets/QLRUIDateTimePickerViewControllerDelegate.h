#pragma once
// Hears the choice made in the core's date and time picker. Main thread.
struct VNJLDate;

class QLRUIDateTimePickerViewControllerDelegate {
 public:
  virtual ~QLRUIDateTimePickerViewControllerDelegate() = default;
  virtual void didSelectDate(const VNJLDate& date) = 0;
  virtual void didCancleSelect() = 0;
};
