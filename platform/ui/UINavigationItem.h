#pragma once
// What a controller shows in the navigation bar while it is on top: its title and bar
// button items. Owned by its controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

class UIBarButtonItem;
class UIView;

class UINavigationItem : public NSObject {
 public:
  std::string title() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; }
  std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const { return left_; }
  void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { left_ = std::move(item); }
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const { return right_; }
  void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { right_ = std::move(item); }
  // Shown, by its title, in the back button of the controllers pushed on top of this one.
  std::shared_ptr<UIBarButtonItem> backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { back_ = std::move(item); }
  // Shown in the middle of the bar in place of the title, at its own size.
  std::shared_ptr<UIView> titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<UIView> view) { titleView_ = std::move(view); }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }

 private:
  std::string title_;
  std::shared_ptr<UIBarButtonItem> left_, right_, back_;
  std::shared_ptr<UIView> titleView_;
  bool hidesBackButton_ = false;
};
