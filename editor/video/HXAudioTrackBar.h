#pragma once
// The full-screen panel on which the user picks the edited video's sound: the video's own
// sound in a first section and songs from the music library in a second, each switched on or
// off by a tap, with select-all, invert and add (the system's music picker) below and cancel
// and OK above. OK hands the items back to the delegate. Main thread only; owned by its
// superview, it points at its delegate (a view controller, which also presents the picker)
// and its buttons weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/MPMediaPickerControllerDelegate.h"
#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UIView.h"

class HXAudioItem;
class HXAudioTrackBarDelegate;
class UIButton;
class UIControl;
class UIImage;
class UITableView;
class UIViewController;

class HXAudioTrackBar : public UIView,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public MPMediaPickerControllerDelegate {
 public:
  using LayoutBlock = std::function<void(HXAudioTrackBar&)>;
  using Items = std::vector<std::shared_ptr<HXAudioItem>>;

  // initWithFrame:layout: (the block sets titles, colours and heights before the build),
  // initWithFrame:.
  static std::shared_ptr<HXAudioTrackBar> initWithFrame(const CGRect& frame, const LayoutBlock& layout = nullptr);
  explicit HXAudioTrackBar(const CGRect& frame) : UIView(frame) {}

  // The controller answering HXAudioTrackBarDelegate; it presents the music picker.
  std::shared_ptr<UIViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIViewController>& delegate) { delegate_ = delegate; }
  // Every item of every section, in table order.
  Items audioUrls() const;
  // The video's own sound goes into a first section, the rest into a second; an empty group
  // makes no section.
  void setAudioUrls(const Items& items);

  const std::string& oKButtonTitle() const { return oKButtonTitle_; }
  void setOKButtonTitle(std::string title) { oKButtonTitle_ = std::move(title); }
  const std::string& cancelButtonTitle() const { return cancelButtonTitle_; }
  void setCancelButtonTitle(std::string title) { cancelButtonTitle_ = std::move(title); }
  const std::optional<UIColor>& oKButtonTitleColorNormal() const { return oKButtonTitleColorNormal_; }
  void setOKButtonTitleColorNormal(std::optional<UIColor> color) { oKButtonTitleColorNormal_ = color; }
  const std::optional<UIColor>& cancelButtonTitleColorNormal() const { return cancelButtonTitleColorNormal_; }
  void setCancelButtonTitleColorNormal(std::optional<UIColor> color) { cancelButtonTitleColorNormal_ = color; }
  double customTopbarHeight() const { return customTopbarHeight_; }
  void setCustomTopbarHeight(double height) { customTopbarHeight_ = height; }
  double naviHeight() const { return naviHeight_; }
  void setNaviHeight(double height) { naviHeight_ = height; }
  double customToolbarHeight() const { return customToolbarHeight_; }
  void setCustomToolbarHeight(double height) { customToolbarHeight_ = height; }

  std::shared_ptr<UITableView> tableView() const { return tableView_.lock(); }
  std::shared_ptr<UIButton> allSelectButton() const { return allSelectButton_.lock(); }
  std::shared_ptr<UIButton> inverseSelectButton() const { return inverseSelectButton_.lock(); }
  std::shared_ptr<UIButton> addButton() const { return addButton_.lock(); }
  std::shared_ptr<UIButton> oKButton() const { return oKButton_.lock(); }
  std::shared_ptr<UIButton> cancelButton() const { return cancelButton_.lock(); }

  void audioTrackAllSelect(UIButton& button);
  void audioTrackInverseSelect();
  void audioTrackAdd();

  // The table's data source and delegate.
  std::optional<int64_t> numberOfSectionsInTableView(UITableView&) override;
  int64_t numberOfRowsInSection(UITableView&, int64_t section) override;
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override;
  std::optional<bool> canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
  std::optional<Done> commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style,
                                         const NSIndexPath& path) override;
  std::optional<Done> didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) override;
  std::optional<double> heightForHeaderInSection(UITableView&, int64_t section) override;
  std::optional<std::shared_ptr<UIView>> viewForHeaderInSection(UITableView& table, int64_t section) override;

  // The music picker's answers.
  std::optional<Done> mediaPicker(MPMediaPickerController& picker, const MPMediaItemCollection& picked) override;
  std::optional<Done> mediaPickerDidCancel(MPMediaPickerController& picker) override;

 private:
  void build();
  void buildTopbar();
  void buildTable();
  void buildToolbar();
  void refreshSelectState();
  std::shared_ptr<HXAudioTrackBarDelegate> barDelegate() const;

  std::weak_ptr<UIViewController> delegate_;
  std::vector<Items> sections_;
  std::string oKButtonTitle_, cancelButtonTitle_;
  std::optional<UIColor> oKButtonTitleColorNormal_, cancelButtonTitleColorNormal_;
  double customTopbarHeight_ = 64, naviHeight_ = 44, customToolbarHeight_ = 44;
  std::shared_ptr<UIImage> onImage_, offImage_;
  std::weak_ptr<UITableView> tableView_;
  std::weak_ptr<UIButton> allSelectButton_, inverseSelectButton_, addButton_, oKButton_, cancelButton_;
};
