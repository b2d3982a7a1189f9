/*
 * Shows the sound sources of the edited video in a table between a top bar with cancel and OK and
 * a toolbar with select-all, invert and add. `sections_` is the one model behind it:
 * `setAudioUrls` and the media picker fill it, taps and deletions change it, the table reads it
 * back as its data source, and OK hands it flattened to the delegate. After a change to the model
 * the table is told first, and `refreshSelectState` then brings the toolbar into line. Items are
 * shared pointers, so a switch flipped here is seen by whoever else holds the item.
 */
#include "editor/video/HXAudioTrackBar.h"

#include <set>

#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/video/HXAudioItem.h"
#include "editor/video/HXAudioTrackBarDelegate.h"
#include "editor/video/HXAudioTrackCell.h"
#include "platform/graphics/TextLayout.h"
#include "platform/media/MPMediaPickerController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextStyle.h"
#include "platform/ui/UIViewController.h"

namespace {
const char* const kCellIdentifier = "audioTrackCellIdentifier";
const UIColor kBackground = UIColor::colorWithWhite(0.2, 1);

// The states are bit masks, so a pair may name a combination such as selected and highlighted,
// which has a picture of its own.
std::shared_ptr<UIButton> imageButton(const CGRect& frame, const std::vector<std::pair<const char*, uint64_t>>& images) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(frame);
  for (const auto& [name, state] : images) button->setImage(HXME_audioTrackImageNamed(name), state);
  return button;
}
}  // namespace

// The layout block runs before `build`, because the heights, titles and colours it may set are
// read only once, while the subviews are made. Building is kept out of the constructor since it
// needs shared and weak pointers to the bar, which exist only after `make_shared`.
std::shared_ptr<HXAudioTrackBar> HXAudioTrackBar::initWithFrame(const CGRect& frame, const LayoutBlock& layout) {
  auto bar = std::make_shared<HXAudioTrackBar>(frame);
  if (layout) layout(*bar);
  bar->build();
  return bar;
}

void HXAudioTrackBar::build() {
  setBackgroundColor(kBackground);
  onImage_ = HXME_audioTrackImageNamed("EditImageSelectd.png");
  offImage_ = HXME_audioTrackImageNamed("EditImageNoSelect.png");
  buildTopbar();
  buildTable();
  buildToolbar();
}

void HXAudioTrackBar::buildTopbar() {
  const double width = bounds().size.width;
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, width, customTopbarHeight_));
  bar->setBackgroundColor(UIColor::clearColor());
  const UIFont font = UIFont::systemFontOfSize(15);
  // The buttons fill the lowest `naviHeight_` points of the bar; any extra height stays free above
  // them.
  const double y = customTopbarHeight_ - naviHeight_;
  // The bar owns its buttons through the view tree, so a strong pointer in their actions would
  // keep the bar alive for good.
  std::weak_ptr<HXAudioTrackBar> weak = weakAs<HXAudioTrackBar>();
  // A title button as wide as its title and 30 more, its left edge where `left` puts it.
  auto titled = [&](const std::string& title, const std::optional<UIColor>& color, auto left) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(title, UIControlStateNormal);
    if (color) button->setTitleColor(*color, UIControlStateNormal);
    button->titleLabel()->setFont(font);
    const double w = TextLayout::measure(title, UITextStyleMake(font)).width + 30;
    button->setFrame(CGRectMake(left(w), y, w, naviHeight_));
    bar->addSubview(button);
    return button;
  };
  auto cancel = titled(cancelButtonTitle_, cancelButtonTitleColorNormal_, [](double) { return 8.0; });
  cancel->addTarget(nullptr, [weak](UIControl&) {
    auto self = weak.lock();
    if (auto d = self ? self->barDelegate() : nullptr) d->hx_audioTrackBarDidCancel(*self);
  }, UIControlEventTouchUpInside);
  // Placed from the right edge by its own width: in a bar 375 wide, a title measuring 40 gives a
  // button of 70 that starts at 375 - 8 - 70 = 297.
  auto ok = titled(oKButtonTitle_, oKButtonTitleColorNormal_, [width](double w) { return width - 8 - w; });
  ok->addTarget(nullptr, [weak](UIControl&) {
    auto self = weak.lock();
    // The delegate is looked up at the tap, so it may be set or replaced after the bar is built.
    // It receives the whole list, including items that are switched off.
    if (auto d = self ? self->barDelegate() : nullptr) d->hx_audioTrackBar(*self, self->audioUrls());
  }, UIControlEventTouchUpInside);
  addSubview(bar);
  cancelButton_ = cancel;
  oKButton_ = ok;
}

void HXAudioTrackBar::buildTable() {
  const CGRect b = bounds();
  auto table = std::make_shared<UITableView>(
      CGRectMake(0, customTopbarHeight_, b.size.width, b.size.height - customTopbarHeight_ - customToolbarHeight_),
      UITableViewStyle::Plain);
  table->setBackgroundColor(UIColor::clearColor());
  table->setSeparatorInset(UIEdgeInsetsZero);
  table->setContentInsetAdjustmentBehavior(2);  // never
  // An empty footer keeps a plain table from drawing separator lines below its last row.
  table->setTableFooterView(std::make_shared<UIView>());
  auto self = selfAs<HXAudioTrackBar>();
  table->setDataSource(self);
  table->setDelegate(self);
  addSubview(table);
  tableView_ = table;
}

void HXAudioTrackBar::buildToolbar() {
  const CGRect b = bounds();
  auto toolbar = std::make_shared<UIView>(
      CGRectMake(0, b.size.height - customToolbarHeight_, b.size.width, customToolbarHeight_));
  toolbar->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7));
  std::weak_ptr<HXAudioTrackBar> weak = weakAs<HXAudioTrackBar>();
  // The button's selected state means that the added songs are all on, so its pictures then offer
  // the opposite, to unselect.
  auto all = imageButton(CGRectMake(10, 0, 44, 44), {{"EditImageAllSelect.png", UIControlStateNormal},
                                                     {"EditImageAllSelect_HL.png", UIControlStateHighlighted},
                                                     {"EditImageUnSelect.png", UIControlStateSelected},
                                                     {"EditImageUnSelect_HL.png", UIControlStateSelected | UIControlStateHighlighted}});
  all->addTarget(nullptr, [weak](UIControl& sender) {
    if (auto self = weak.lock()) self->audioTrackAllSelect(static_cast<UIButton&>(sender));
  }, UIControlEventTouchUpInside);
  auto inverse = imageButton(CGRectMake(CGRectGetMaxX(all->frame()) + 20, 0, 44, 44),
                             {{"EditImageInverseSelect.png", UIControlStateNormal},
                              {"EditImageInverseSelect_HL.png", UIControlStateHighlighted},
                              {"EditImageInverseSelect_HL.png", UIControlStateSelected}});
  inverse->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->audioTrackInverseSelect();
  }, UIControlEventTouchUpInside);
  auto add = imageButton(CGRectMake(b.size.width - 54, 0, 44, 44), {{"EditImageAddBtn.png", UIControlStateNormal},
                                                                   {"EditImageAddBtn_HL.png", UIControlStateHighlighted},
                                                                   {"EditImageAddBtn_HL.png", UIControlStateSelected}});
  add->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->audioTrackAdd();
  }, UIControlEventTouchUpInside);
  // Both stay off until `refreshSelectState` finds a second section; adding is possible from the
  // start.
  all->setEnabled(false);
  inverse->setEnabled(false);
  toolbar->addSubview(all);
  toolbar->addSubview(inverse);
  toolbar->addSubview(add);
  addSubview(toolbar);
  allSelectButton_ = all;
  inverseSelectButton_ = inverse;
  addButton_ = add;
}

// The stored delegate is the controller that also presents the picker. The cast gives null if it
// is gone or does not take the bar's callbacks, and cancel and OK then do nothing.
std::shared_ptr<HXAudioTrackBarDelegate> HXAudioTrackBar::barDelegate() const {
  return std::dynamic_pointer_cast<HXAudioTrackBarDelegate>(delegate_.lock());
}

// Joins the sections in table order; the result holds the same items, not copies.
HXAudioTrackBar::Items HXAudioTrackBar::audioUrls() const {
  Items all;
  for (const auto& section : sections_) all.insert(all.end(), section.begin(), section.end());
  return all;
}

// Splits the list into the video's own sound and the added songs, keeping the order within each:
// song A, own sound, song B become the sections {own} and {A, B}. A group without items gets no
// section.
void HXAudioTrackBar::setAudioUrls(const Items& items) {
  Items original, added;
  for (const auto& item : items) (item->isOriginal() ? original : added).push_back(item);
  sections_.clear();
  if (!original.empty()) sections_.push_back(std::move(original));
  if (!added.empty()) sections_.push_back(std::move(added));
  // There is no table yet if the items are set from the layout block; it then reads `sections_`
  // once it is built.
  if (auto table = tableView()) table->reloadData();
  refreshSelectState();
}

void HXAudioTrackBar::refreshSelectState() {
  auto all = allSelectButton(), inverse = inverseSelectButton();
  if (!all || !inverse) return;
  // With fewer than two sections there is no group of songs beside the own sound, so there is
  // nothing to select or invert.
  if (sections_.size() < 2) {
    all->setSelected(false);
    all->setEnabled(false);
    inverse->setEnabled(false);
    return;
  }
  all->setEnabled(true);
  inverse->setEnabled(true);
  // Only the last section counts, so switching the video's own sound on or off does not affect the
  // select-all button.
  bool everyOn = true;
  for (const auto& item : sections_.back()) everyOn = everyOn && item->isEnable();
  all->setSelected(everyOn);
}

void HXAudioTrackBar::audioTrackAllSelect(UIButton& button) {
  // Flipped first, because the new state is also the value given to the songs: a tap on the
  // unselected button selects it and turns them all on. The button is then already right and needs
  // no refresh.
  button.setSelected(!button.isSelected());
  for (const auto& section : sections_)
    for (const auto& item : section)
      if (!item->isOriginal()) item->setIsEnable(button.isSelected());
  if (auto table = tableView()) table->reloadData();
}

void HXAudioTrackBar::audioTrackInverseSelect() {
  for (const auto& section : sections_)
    for (const auto& item : section)
      if (!item->isOriginal()) item->setIsEnable(!item->isEnable());
  if (auto table = tableView()) table->reloadData();
  // Inverting can change what select-all should show: three songs that were all off are now all
  // on.
  refreshSelectState();
}

void HXAudioTrackBar::audioTrackAdd() {
  auto presenter = delegate();
  // The delegate doubles as the presenting controller, so without one there is no place to show
  // the picker.
  if (!presenter) return;
  auto picker = std::make_shared<MPMediaPickerController>(MPMediaTypeAnyAudio);
  picker->setPrompt(HXME_localizedStringForKey("_HXME_MediaPicker_prompt"));
  picker->setShowsCloudItems(true);
  picker->setAllowsPickingMultipleItems(true);
  picker->setDelegate(std::static_pointer_cast<MPMediaPickerControllerDelegate>(selfAs<HXAudioTrackBar>()));
  presenter->presentViewController(picker, true);
}

// Adds the picked songs, switched on, to the last section, opening a second section first where
// only the own sound is listed.
std::optional<Done> HXAudioTrackBar::mediaPicker(MPMediaPickerController& picker, const MPMediaItemCollection& picked) {
  if (sections_.size() < 2) sections_.emplace_back();
  // Taken after `emplace_back`, which may move the sections and would leave an earlier reference
  // dangling.
  auto& target = sections_.back();
  std::set<std::string> taken;  // within this pick only: a later pick may add the same song again
  bool added = false;
  for (const auto& media : picked.items) {
    // An entry without a file URL cannot be used, as with protected songs or those not on the
    // device. The set drops repeats: a pick of A, A, B adds two rows.
    if (!media.assetURL || !taken.insert(*media.assetURL).second) continue;
    auto item = std::make_shared<HXAudioItem>();
    item->setTitle(media.title);
    item->setUrl(media.assetURL);
    item->setIsEnable(true);
    target.push_back(std::move(item));
    added = true;
  }
  if (added) {
    if (auto table = tableView()) table->reloadData();
    refreshSelectState();
  }
  // The picker does not close by itself; its delegate has to dismiss it, after a cancel too.
  picker.dismissViewControllerAnimated(true);
  return done;
}

std::optional<Done> HXAudioTrackBar::mediaPickerDidCancel(MPMediaPickerController& picker) {
  picker.dismissViewControllerAnimated(true);
  return done;
}

std::optional<int64_t> HXAudioTrackBar::numberOfSectionsInTableView(UITableView&) { return int64_t(sections_.size()); }

// A section out of range has 0 rows; the cell and row callbacks below use `at`, which throws
// instead.
int64_t HXAudioTrackBar::numberOfRowsInSection(UITableView&, int64_t section) {
  return section >= 0 && size_t(section) < sections_.size() ? int64_t(sections_[size_t(section)].size()) : 0;
}

std::shared_ptr<UITableViewCell> HXAudioTrackBar::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  // Created under the identifier asked for above, so that the cell can be found for reuse later.
  if (!cell) cell = HXAudioTrackCell::create(kCellIdentifier);
  const auto& item = sections_.at(size_t(path.section)).at(size_t(path.row));
  // Title and picture are both set each time, as a reused cell still shows those of its former
  // row.
  cell->textLabel()->setText(item->title());
  cell->imageView()->setImage(item->isEnable() ? onImage_ : offImage_);
  return cell;
}

std::optional<Done> HXAudioTrackBar::commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style,
                                                        const NSIndexPath& path) {
  if (style != UITableViewCellEditingStyle::Delete) return done;
  auto& section = sections_.at(size_t(path.section));
  // The model must lose the row before the table is told, because the table compares its row count
  // with the data source after the deletion. The section stays even when it becomes empty, since
  // only a row is reported as deleted.
  section.erase(section.begin() + path.row);
  table.deleteRowsAtIndexPaths({path}, UITableViewRowAnimation::Fade);
  refreshSelectState();
  return done;
}

std::optional<Done> HXAudioTrackBar::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) {
  const auto& item = sections_.at(size_t(path.section)).at(size_t(path.row));
  // A tap also switches the video's own sound, which select-all and invert leave alone.
  item->setIsEnable(!item->isEnable());
  table.reloadRowsAtIndexPaths({path}, UITableViewRowAnimation::None);
  // One row can decide the select-all button: turning on the last song that was off selects it.
  refreshSelectState();
  return done;
}

std::optional<double> HXAudioTrackBar::heightForHeaderInSection(UITableView&, int64_t section) {
  // The first section shows no header; the title belongs to the songs listed under it.
  return section == 0 ? 0 : 44;
}

std::optional<std::shared_ptr<UIView>> HXAudioTrackBar::viewForHeaderInSection(UITableView& table, int64_t) {
  const double width = table.bounds().size.width;
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, 44));
  header->setBackgroundColor(kBackground);
  // Ten points are left free on each side, and the lower limit of 0 keeps a table narrower than 20
  // from giving a negative width.
  auto label = std::make_shared<UILabel>(CGRectMake(10, 0, std::max(0.0, width - 20), 44));
  label->setNumberOfLines(1);
  label->setTextColor(UIColor::whiteColor());
  label->setText(HXME_localizedStringForKey("_HXME_AudioTackTitle_prompt"));
  header->addSubview(label);
  return header;
}
