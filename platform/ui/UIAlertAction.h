#pragma once
// One button of an alert or action sheet: a title, a style and the handler run after the
// alert has gone. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/NSObject.h"

enum class UIAlertActionStyle : int64_t { Default = 0, Cancel = 1, Destructive = 2 };

class UIAlertAction : public NSObject {
 public:
  using Handler = std::function<void(UIAlertAction&)>;
  static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler);

  const std::string& title() const { return title_; }
  UIAlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  void performHandler();

 private:
  std::string title_;
  UIAlertActionStyle style_ = UIAlertActionStyle::Default;
  Handler handler_;
  bool enabled_ = true;
};
