#pragma once
// The system share sheet: offers the items (texts, images, URLs) to the phone's share
// targets; presented as a popover on a tablet when its style is set so. It shows what is
// shared, a button per target and Cancel. The user's choice comes from a tap on those or from
// platform/device/ShareSheets (tests, the host's {"shareSheet": ...} line); the sheet then
// dismisses itself and calls its completion with whether the user shared. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIPopoverPresentationController.h"
#include "platform/ui/UIViewController.h"

class UIButton;
class UIImage;
class UILabel;

// One thing to share; exactly one of the three is set.
struct UIActivityItem {
  std::optional<std::string> text;
  std::shared_ptr<UIImage> image;
  std::optional<std::string> url;
};

class UIActivityViewController : public UIViewController {
 public:
  using CompletionWithItemsHandler = std::function<void(std::optional<std::string> activityType, bool completed)>;

  // `applicationActivities` are none here: the app adds no targets of its own.
  explicit UIActivityViewController(std::vector<UIActivityItem> activityItems);

  const std::vector<UIActivityItem>& activityItems() const { return items_; }
  void setCompletionWithItemsHandler(CompletionWithItemsHandler handler) { completion_ = std::move(handler); }
  std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();

 protected:
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

 private:
  void finish(bool completed);

  std::vector<UIActivityItem> items_;
  std::shared_ptr<UILabel> summary_;
  std::vector<std::shared_ptr<UIButton>> targets_;
  std::shared_ptr<UIButton> cancel_;
  CompletionWithItemsHandler completion_;
  std::shared_ptr<UIPopoverPresentationController> popover_;
  bool offered_ = false;
};
