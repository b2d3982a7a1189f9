/*
 * Builds and runs the bottom toolbar of an editor: a scrolling strip of tools with draw, splash
 * and rate menus that slide out above it. A type bit mask decides which tools and menus exist, and
 * a tool's bit doubles as its tag on items, buttons and delegate calls. Taps go from the cell to
 * one click handler, which moves the menu, updates the selection and then tells the delegate.
 * Selection is kept in the items and in selectTag_, since cells are reused. Setup must create the
 * main bar before the menus, which copy its frame and colour.
 */
#include "editor/photo/bars/HXEditToolbar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "editor/photo/bars/HXEditCollectionView.h"
#include "editor/photo/bars/HXEditToolbarDelegate.h"
#include "editor/photo/bars/HXToolCollectionItem.h"
#include "editor/photo/bars/HXToolCollectionViewCell.h"
#include "editor/photo/bars/YRPickColorView.h"
#include "editor/photo/brushes/HXChalkBrush.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXFluorescentBrush.h"
#include "editor/photo/brushes/HXHighlightBrush.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/brushes/HXStampBrush.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"

namespace {
constexpr double kMenuAnimationDuration = 0.25;
// Added to a splash button's tag to get its spinner's tag: buttons 1 to 3 pair with spinners 101
// to 103, so either can be found with viewWithTag.
constexpr uint64_t kSpinnerTagOffset = 100;
constexpr size_t kSplashKinds = 3;

// The main bar's tools in their Position order: tool bit and icon index.
struct Tool {
  // Tested against type_ to decide whether the tool is shown, then used as the tag of its item.
  HXEditToolbarType tag;
  // Position in mainImageNormals_, which is ordered differently from this table: Filter stands
  // fifth here but uses image 7.
  int32_t icon;
};
constexpr Tool kTools[] = {
    {HXEditToolbarTypeDraw, 0},   {HXEditToolbarTypeSticker, 1}, {HXEditToolbarTypeText, 2},
    {HXEditToolbarTypeSplash, 3}, {HXEditToolbarTypeFilter, 7},  {HXEditToolbarTypeCrop, 4},
    {HXEditToolbarTypeAudio, 5},  {HXEditToolbarTypeRate, 8},    {HXEditToolbarTypeClip, 6},
};

// Indexed by brush type, so the order must match the cases in makeBrush: 0 is paint, 4 the stamp
// and 5 the eraser.
const char* const kBrushIcons[] = {
    "EditImagePenTool_Paint.png",       "EditImagePenTool_Highlight.png", "EditImagePenTool_Chalk.png",
    "EditImagePenTool_Fluorescent.png", "EditImagePenTool_Stamp.png",     "EditImagePenTool_Eraser.png",
};
constexpr uint64_t kStampBrushKind = 4;

// One stamp choice: its button picture, and the folder in which its pattern images are numbered
// from 1 to count.
struct StampSet {
  const char* buttonImage;
  const char* folder;
  int count;
  double scale;
};
// The position here is the stamp type; the button for it carries that position plus 1 as its tag.
constexpr StampSet kStampSets[] = {
    {"EditImageStampBrushAnimal.png", "animal", 5, 10},
    {"EditImageStampBrushFruit.png", "fruit", 6, 8},
    {"EditImageStampBrushHeart.png", "heart", 5, 4},
};

// Normal and highlighted picture for each splash kind, in the order of the indexes reported to the
// delegate.
const char* const kSplashImages[kSplashKinds][2] = {
    {"EditImageTraditionalMosaicBtn.png", "EditImageTraditionalMosaicBtn_HL.png"},
    {"EditImageBrushBlurryBtn.png", "EditImageBrushBlurryBtn_HL.png"},
    {"EditImageBrushMosaicBtn.png", "EditImageBrushMosaicBtn_HL.png"},
};

// The draw colours, 0-255 components divided in single precision.
std::vector<UIColor> drawColors() {
  static const int rgb[][3] = {{255, 255, 255}, {0, 0, 0},       {235, 51, 16},   {245, 181, 71}, {248, 229, 7},
                               {185, 243, 46},  {4, 170, 11},    {36, 199, 243},  {24, 117, 243}, {1, 53, 190},
                               {141, 87, 240},  {244, 147, 244}, {242, 102, 139}, {236, 36, 179}};
  std::vector<UIColor> colors;
  for (const auto& c : rgb)
    colors.push_back(UIColor::colorWithRed(float(c[0]) / 255.f, float(c[1]) / 255.f, float(c[2]) / 255.f, 1));
  return colors;
}

UIColor selectedStampBorder() { return UIColor::colorWithRed(26 / 255.0, 173 / 255.0, 25 / 255.0, 1); }

// Rounds to one decimal for display, so 1.26 reads "x 1.3".
std::string rateTitle(float rate) {
  char text[32];
  std::snprintf(text, sizeof text, "x %.1f", double(rate));
  return text;
}

// The separator stands 5 points left of the undo button, 2 wide.
double separatorX(const UIButton& revoke) { return revoke.frame().origin.x - 2 - 5; }

std::shared_ptr<UIButton> customButton(const CGRect& frame) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(frame);
  return button;
}

// The highlighted picture also serves the selected state, so a chosen button stays lit after the
// finger lifts.
void setImages(UIButton& button, const std::string& normal, const std::string& highlighted) {
  button.setImage(HXME_imageNamed(normal), UIControlStateNormal);
  auto lit = HXME_imageNamed(highlighted);
  button.setImage(lit, UIControlStateHighlighted);
  button.setImage(lit, UIControlStateSelected);
}
}  // namespace

std::shared_ptr<HXEditToolbar> HXEditToolbar::initWithType(HXEditToolbarType type) {
  const CGRect screen = UIScreen::mainScreen().bounds();
  const double height = kMainBarHeight + kMenuHeight;
  // A first frame taken from the screen, because there is no superview yet; layoutSubviews later
  // replaces it with one based on the parent's bounds and the bottom safe area.
  auto toolbar = std::make_shared<HXEditToolbar>(CGRectMake(0, screen.size.height - height, screen.size.width, height));
  toolbar->type_ = type;
  // Runs once the shared pointer exists, because the setup hands out shared and weak references to
  // the toolbar itself.
  toolbar->customInit();
  return toolbar;
}

// An idiom of 1 is the pad. A missing idiom counts as 0, which gives the narrower 25-point menu
// margins instead of 85.
bool HXEditToolbar::isPad() { return UIDevice::currentDevice().userInterfaceIdiom().value_or(0) == 1; }

void HXEditToolbar::customInit() {
  mainImageNormals_ = {"EditImagePenToolBtn.png",    "EditImageEmotionToolBtn.png", "EditImageTextToolBtn.png",
                       "EditImageMosaicToolBtn.png", "EditImageCropToolBtn.png",    "EditImageAudioToolBtn.png",
                       "EditVideoCropToolBtn.png",   "EditImageFilterToolBtn.png",  "EditImageRateToolBtn.png"};
  mainImageHighlighted_.clear();
  // Replaces the four characters of ".png", so "EditImagePenToolBtn.png" becomes
  // "EditImagePenToolBtn_HL.png". Both lists therefore share the same indexes, and names added
  // above need that extension.
  for (const auto& name : mainImageNormals_) mainImageHighlighted_.push_back(name.substr(0, name.size() - 4) + "_HL.png");
  mainBar();
  subBar();
}

template <class Control>
void HXEditToolbar::addAction(UIControl& control, void (HXEditToolbar::*action)(Control&), uint64_t events) {
  std::weak_ptr<HXEditToolbar> weak = weakAs<HXEditToolbar>();
  control.addTarget(nullptr, [weak, action](UIControl& sender) {
    if (auto self = weak.lock()) ((*self).*action)(static_cast<Control&>(sender));
  }, events);
}

void HXEditToolbar::mainBar() {
  const double width = bounds().size.width;
  auto container = std::make_shared<UIView>(CGRectMake(0, kMenuHeight, width, kMainBarHeight));
  container->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.85));

  for (const auto& tool : kTools) {
    // subBar tests the same bits, so a draw, splash or rate button in the strip has its menu.
    if (!(type_ & tool.tag)) continue;
    auto item = std::make_shared<HXToolCollectionItem>();
    item->setTag(int64_t(tool.tag));
    item->setIndex(tool.icon);
    toolItems_.push_back(item);
  }
  items_ = toolItems_.size();

  // Without tools there is no strip, which also keeps the width division below from dividing by
  // zero; methods that use edit_scrollMenu() check it for null.
  if (items_ > 0) {
    auto strip = HXEditCollectionView::initWithFrame(container->bounds());
    strip->setBounces(false);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    strip->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
    strip->setBackgroundColor(UIColor::clearColor());
    // Up to kMaxItemsInWidth tools share the full width, for example 3 tools on 320 points get
    // about 106.7 each. With more, the width stops shrinking and the strip scrolls.
    strip->setItemSize(CGSizeMake(width / double(std::min<uint64_t>(items_, kMaxItemsInWidth)), kMainBarHeight));
    strip->setSectionInset(UIEdgeInsetsZero);
    strip->setMinimumInteritemSpacing(0);
    strip->setMinimumLineSpacing(0);
    strip->registerClass([] { return HXToolCollectionViewCell::initWithFrame(); }, HXToolCollectionViewCell::identifier());
    strip->setDataSources({std::vector<HXEditCollectionView::Item>(toolItems_.begin(), toolItems_.end())});
    strip->setDelegate(selfAs<HXEditToolbar>());
    std::weak_ptr<HXEditToolbar> weak = weakAs<HXEditToolbar>();
    // The strip keeps these callbacks, so the configuring one captures the toolbar weakly. The
    // last one is empty because a tool reacts through its cell's button and
    // hx_edit_toolBar_buttonClick, not through the strip's selection.
    strip->callbackCellIdentifier(
        [](const NSIndexPath&) { return std::string(HXToolCollectionViewCell::identifier()); },
        [weak](const NSIndexPath&, const HXEditCollectionView::Item& data, const std::shared_ptr<UICollectionViewCell>& c) {
          auto self = weak.lock();
          auto cell = std::dynamic_pointer_cast<HXToolCollectionViewCell>(c);
          auto item = std::dynamic_pointer_cast<HXToolCollectionItem>(data);
          if (!self || !cell || !item) return;
          cell->setItem(item);
          cell->setDelegate(self);
          // A negative index turns into a huge size_t here and fails the range check below, so one
          // comparison covers both ends. Images are set on each configuration because a reused
          // cell may still show another tool's icon.
          const auto icon = size_t(item->index());
          if (auto button = cell->hx_button(); button && icon < self->mainImageNormals_.size())
            setImages(*button, self->mainImageNormals_[icon], self->mainImageHighlighted_[icon]);
        },
        [](const NSIndexPath&, const HXEditCollectionView::Item&) {});
    container->addSubview(strip);
    edit_scrollMenu_ = strip;
  }

  auto line = std::make_shared<UIView>(CGRectMake(0, 0, width, 1));
  line->setBackgroundColor(UIColor::colorWithRed(40 / 255.0, 40 / 255.0, 40 / 255.0, 1));
  container->addSubview(line);
  // Must be in place before subBar runs, since the menus are inserted below this view.
  addSubview(container);
  edit_menu_ = container;
}

void HXEditToolbar::subBar() {
  if (type_ & HXEditToolbarTypeDraw) edit_drawMenu_ = buildDrawMenu();
  if (type_ & HXEditToolbarTypeSplash) edit_splashMenu_ = buildSplashMenu();
  if (type_ & HXEditToolbarTypeRate) edit_rateMenu_ = buildRateMenu();
}

// Common start of the three menus: a transparent view lying exactly where the main bar begins, in
// the same colour. showMenuView later slides it up to y 0. The caller still has to insert it into
// the toolbar.
std::shared_ptr<UIView> HXEditToolbar::makeMenu() {
  auto container = edit_menu();
  const CGRect c = container->frame();
  auto menu = std::make_shared<UIView>(CGRectMake(c.origin.x, c.origin.y, c.size.width, kMenuHeight));
  menu->setBackgroundColor(container->backgroundColor());
  menu->setAlpha(0);
  // Catches touches on the open menu's empty parts.
  menu->addSubview(customButton(menu->bounds()));
  return menu;
}

// The tag is the tool bit of the owning menu, which lets one click handler serve both undo buttons
// and pass the tag on to the delegate.
std::shared_ptr<UIButton> HXEditToolbar::revokeButtonWithType(uint64_t tag) {
  const double width = edit_menu()->frame().size.width;
  auto button = customButton(CGRectMake(width - 44 - 5, 0, 44, kMenuHeight));
  setImages(*button, "EditImageRevokeBtn.png", "EditImageRevokeBtn_HL.png");
  button->setTag(int64_t(tag));
  addAction(*button, &HXEditToolbar::revoke_buttonClick, UIControlEventTouchUpInside);
  return button;
}

std::shared_ptr<UIView> HXEditToolbar::separateView(const UIButton& revoke) {
  auto line = std::make_shared<UIImageView>(CGRectMake(separatorX(revoke), (kMenuHeight - 25) / 2, 2, 25));
  line->setImage(HXME_imageNamed("AlbumCommentLine.png"));
  return line;
}

// Returns the undo button because the builders measure the space for their other controls from its
// left edge.
std::shared_ptr<UIButton> HXEditToolbar::addRevokeAndSeparator(UIView& menu, uint64_t tag) {
  auto revoke = revokeButtonWithType(tag);
  menu.addSubview(revoke);
  menu.addSubview(separateView(*revoke));
  return revoke;
}

std::shared_ptr<UIView> HXEditToolbar::buildDrawMenu() {
  auto menu = makeMenu();
  auto revoke = addRevokeAndSeparator(*menu, HXEditToolbarTypeDraw);
  edit_drawMenu_revoke_ = revoke;

  auto brush = customButton(CGRectMake(5, 0, 44, kMenuHeight));
  auto icon = HXME_imageNamed(kBrushIcons[edit_drawMenu_brushType_]);
  brush->setImage(icon, UIControlStateNormal);
  brush->setImage(icon, UIControlStateDisabled);
  // Stays disabled until setDrawBrushWait(false) is called.
  brush->setEnabled(false);
  menu->addSubview(brush);
  edit_drawMenu_brush_ = brush;

  const double margin = isPad() ? 85 : 25;
  const double brushRight = CGRectGetMaxX(brush->frame());
  // Space between brush button and separator, less a margin on both sides. On a 320-point phone
  // the separator is at 264 and the brush ends at 49, so 264 - 50 - 49 = 165 remain and the picker
  // spans 74 to 239. On wide screens it is capped at 350 and centred in the room.
  const double room = separatorX(*revoke) - 2 * margin - brushRight;
  const double width = std::min(room, 350.0);
  const CGRect pickerFrame = CGRectMake(brushRight + margin + (room - width) / 2, (kMenuHeight - 34) / 2, width, 34);
  auto picker = YRPickColorView::initWithFrame(pickerFrame, drawColors());
  picker->setDelegate(selfAs<HXEditToolbar>());
  picker->setMagnifierMaskImage(HXME_imageNamed("EditImageWaterDrop.png"));
  menu->addSubview(picker);
  draw_colorSlider_ = picker;

  // Shares the picker's frame, as the two take turns: setEdit_drawMenu_brushType shows the stamps
  // for the stamp brush and the picker for the others.
  auto stamps = std::make_shared<UIView>(pickerFrame);
  stamps->setHidden(true);
  const double w = pickerFrame.size.width, h = pickerFrame.size.height;
  for (size_t i = 0; i < std::size(kStampSets); ++i) {
    // The vertical offset centres a 30-point button, as the menu was drawn.
    auto button = customButton(CGRectMake(w / 4 * double(i + 1) - 16, (h - 30) / 2, 33, 33));
    button->setImage(HXME_brushImageNamed(kStampSets[i].buttonImage), UIControlStateNormal);
    // Tags start at 1 because 0 is the default tag of a view, which would make a lookup by tag
    // ambiguous.
    button->setTag(int64_t(i + 1));
    addAction(*button, &HXEditToolbar::drawMenu_stampButtonClick, UIControlEventTouchUpInside);
    button->layer()->setBorderWidth(2);
    const bool current = i == edit_drawMenu_stampBrushType_;
    button->setSelected(current);
    button->layer()->setBorderColor(current ? selectedStampBorder() : UIColor::whiteColor());
    // Remembered so that the next stamp click knows which button to clear.
    if (current) edit_drawMenu_action_button_ = button;
    stamps->addSubview(button);
  }
  menu->addSubview(stamps);
  draw_stampView_ = stamps;

  // Lying below the main bar, the closed menu is hidden behind it and seems to rise from it when
  // opened.
  insertSubviewBelow(menu, edit_menu());
  return menu;
}

std::shared_ptr<UIView> HXEditToolbar::buildSplashMenu() {
  auto menu = makeMenu();
  auto revoke = addRevokeAndSeparator(*menu, HXEditToolbarTypeSplash);
  edit_splashMenu_revoke_ = revoke;

  // The buttons are centred on the quarter points between the menu's left edge and the undo
  // button. With undo at 271 the first centre is 67.75, so its frame starts at 45.75.
  const double g = revoke->frame().origin.x;
  for (size_t i = 0; i < kSplashKinds; ++i) {
    auto button = customButton(CGRectMake(g / 4 * double(i + 1) - 22, (kMenuHeight - 30) / 2, 44, 30));
    setImages(*button, kSplashImages[i][0], kSplashImages[i][1]);
    button->setTag(int64_t(i + 1));
    addAction(*button, &HXEditToolbar::splashMenu_buttonClick, UIControlEventTouchUpInside);
    // The first kind starts out selected without a delegate call; a later click on it is ignored
    // as already current.
    if (i == 0) {
      button->setSelected(true);
      edit_splashMenu_action_button_ = button;
    }
    menu->addSubview(button);
  }
  insertSubviewBelow(menu, edit_menu());
  return menu;
}

std::shared_ptr<UIView> HXEditToolbar::buildRateMenu() {
  auto menu = makeMenu();
  const double margin = isPad() ? 85 : 25;
  auto tips = customButton(CGRectMake(margin, 0, 40, kMenuHeight));
  tips->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  tips->setTitle(rateTitle(1.0f), UIControlStateNormal);
  // "x 2.0" fits the 40-point button whole at this size.
  tips->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  addAction(*tips, &HXEditToolbar::sliderTipsOnClick, UIControlEventTouchUpInside);
  menu->addSubview(tips);
  edit_rateMenu_tipsButton_ = tips;

  const double tipsRight = CGRectGetMaxX(tips->frame());
  // Leaves one margin on either side: at 320 points with margin 25 the label ends at 65 and the
  // slider runs from 90 to 295.
  auto slider = std::make_shared<UISlider>(
      CGRectMake(tipsRight + margin, (kMenuHeight - 34) / 2, menu->frame().size.width - tipsRight - 2 * margin, 34));
  slider->setMinimumValue(0.5f);
  slider->setMaximumValue(2.0f);
  slider->setValue(1.0f);
  addAction(*slider, &HXEditToolbar::sliderDidChange, UIControlEventValueChanged);
  // Release outside the slider counts too, as a finger often drifts off the track while dragging.
  addAction(*slider, &HXEditToolbar::sliderDidChangeEnd, UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
  menu->addSubview(slider);
  edit_rateMenu_slider_ = slider;

  insertSubviewBelow(menu, edit_menu());
  return menu;
}

// Pins the toolbar to the parent's bottom edge, extended by the safe area. The extra height goes
// to the main bar's container, so its background reaches the screen edge while the tools stay
// above the inset.
void HXEditToolbar::layoutSubviews() {
  UIView::layoutSubviews();
  const double height = kMainBarHeight + kMenuHeight + safeAreaInsets().bottom;
  if (auto parent = superview()) {
    const CGSize size = parent->bounds().size;
    setFrame(CGRectMake(0, size.height - height, size.width, height));
  }
  if (auto container = edit_menu())
    container->setFrame(CGRectMake(0, kMenuHeight, bounds().size.width, height - kMenuHeight));
}

// The toolbar's frame includes the menu area even when no menu is open. A touch that hits none of
// its subviews yields null, so it goes to the views behind.
std::shared_ptr<UIView> HXEditToolbar::hitTest(CGPoint point) {
  auto view = UIView::hitTest(point);
  return view.get() == this ? nullptr : view;
}

// ---- main bar ----

void HXEditToolbar::hx_edit_toolBar_buttonClick(HXToolCollectionViewCell& cell) {
  if (auto button = cell.hx_button()) edit_toolBar_buttonClick(*button);
}

// Single route for taps and for selectMainMenuIndex. Tools without a menu change no selection here
// and go straight to the delegate call, which also happens when a menu is being closed.
void HXEditToolbar::edit_toolBar_buttonClick(UIButton& button) {
  auto self = selfAs<HXEditToolbar>();  // the delegate may let the toolbar go
  const auto tag = uint64_t(button.tag());
  if (tag == HXEditToolbarTypeRate) {
    showMenuView(edit_rateMenu());
    changedButton(button);
  } else if (tag == HXEditToolbarTypeDraw || tag == HXEditToolbarTypeSplash) {
    // Read before changedButton flips the button, when an unselected state still means that the
    // menu is about to open.
    const bool opening = !button.isSelected();
    const bool draw = tag == HXEditToolbarTypeDraw;
    showMenuView(draw ? edit_drawMenu() : edit_splashMenu());
    auto revoke = draw ? edit_drawMenu_revoke() : edit_splashMenu_revoke();
    // The undo button is refreshed from the delegate at each opening, since the number of steps
    // may have changed while the menu was closed.
    if (opening && revoke)
      if (auto d = delegate()) revoke->setEnabled(d->hx_editToolbarCanRevokeAtIndex(*this, tag));
    changedButton(button);
  }
  // Comes last, so mainSelectAtIndex already gives the new state when the delegate asks.
  if (auto d = delegate()) d->hx_editToolbarMainDidSelectAtIndex(*this, tag);
}

// Acts as a toggle: the open menu is hidden first, and if it is the one requested, nothing else
// opens. Otherwise the requested menu slides in while the old one slides out.
void HXEditToolbar::showMenuView(const std::shared_ptr<UIView>& menu) {
  if (!menu) return;
  const auto shown = selectMenu();
  // Must run before selectMenu_ changes, because hidenMenuView takes the menu to hide from there.
  if (shown) hidenMenuView();
  if (shown == menu) {
    selectMenu_.reset();
    return;
  }
  selectMenu_ = menu;
  UIView::animateWithDuration(kMenuAnimationDuration, [menu] {
    CGRect f = menu->frame();
    f.origin.y = 0;
    menu->setFrame(f);
    menu->setAlpha(1);
  });
}

// Slides the current menu back behind the main bar. It leaves selectMenu_ alone, so updating that
// is up to the caller.
void HXEditToolbar::hidenMenuView() {
  auto menu = selectMenu();
  auto container = edit_menu();
  if (!menu || !container) return;
  // Puts the leaving menu under the others, so a menu opening at the same time is drawn over it.
  sendSubviewToBack(menu);
  const double y = container->frame().origin.y;
  UIView::animateWithDuration(kMenuAnimationDuration, [menu, y] {
    CGRect f = menu->frame();
    f.origin.y = y;
    menu->setFrame(f);
    menu->setAlpha(0);
  });
}

// Flips the button and keeps at most one tool selected. Tapping Draw sets selectTag_ to Draw;
// tapping Splash next lights Splash and clears Draw; tapping Splash again resets selectTag_.
// Returns whether a tool is selected afterwards.
bool HXEditToolbar::changedButton(UIButton& button) {
  const bool selected = !button.isSelected();
  button.setSelected(selected);
  setToolSelected(button.tag(), selected);
  if (selectTag_ != button.tag()) {
    if (selectTag_) setToolSelected(*selectTag_, false);
    selectTag_ = button.tag();
  } else {
    selectTag_.reset();
  }
  return selectTag_.has_value();
}

// The item, and the button of its cell when the cell is on screen.
void HXEditToolbar::setToolSelected(int64_t tag, bool selected) {
  for (auto& item : toolItems_)
    if (item->tag() == tag) item->setSelected(selected);
  auto strip = edit_scrollMenu();
  if (!strip) return;
  for (const auto& cell : strip->visibleCells())
    if (auto tool = std::dynamic_pointer_cast<HXToolCollectionViewCell>(cell))
      if (auto button = tool->hx_button(); button && button->tag() == tag) button->setSelected(selected);
}

// Searches visible cells only, so it returns null while the selected tool is scrolled out of view,
// even though selectTag_ is set.
std::shared_ptr<UIButton> HXEditToolbar::selectButton() const {
  auto strip = edit_scrollMenu();
  if (!strip || !selectTag_) return nullptr;
  for (const auto& cell : strip->visibleCells())
    if (auto tool = std::dynamic_pointer_cast<HXToolCollectionViewCell>(cell))
      if (auto button = tool->hx_button(); button && button->tag() == *selectTag_) return button;
  return nullptr;
}

// The largest uint64_t stands for no selection, since the result is a tool bit and not a position.
uint64_t HXEditToolbar::mainSelectAtIndex() const {
  return selectTag_ ? uint64_t(*selectTag_) : std::numeric_limits<uint64_t>::max();
}

// Acts like a tap on the tool with this tag, so calling it for the tool whose menu is open closes
// that menu. Tags not in the strip are ignored.
void HXEditToolbar::selectMainMenuIndex(uint64_t tag) {
  auto strip = edit_scrollMenu();
  if (!strip) return;
  std::optional<size_t> position;
  for (size_t i = 0; i < toolItems_.size() && !position; ++i)
    if (uint64_t(toolItems_[i]->tag()) == tag) position = i;
  if (!position) return;
  const NSIndexPath path = NSIndexPath::indexPathForItem(int64_t(*position), 0);
  // Not animated, so the target cell can exist right after a layout pass. It may have been off
  // screen, and the click below needs its button.
  strip->scrollToItemAtIndexPath(path, UICollectionViewScrollPosition::CenteredHorizontally, false);
  auto cell = strip->cellForItemAtIndexPath(path);
  if (!cell) {
    strip->layoutIfNeeded();
    if (auto inner = strip->collectionView()) inner->layoutIfNeeded();
    cell = strip->cellForItemAtIndexPath(path);
  }
  auto tool = std::dynamic_pointer_cast<HXToolCollectionViewCell>(cell);
  if (!tool) return;
  if (auto button = tool->hx_button()) edit_toolBar_buttonClick(*button);
}

std::optional<Done> HXEditToolbar::scrollViewDidEndDragging(UIScrollView& scrollView, bool) {
  snap(scrollView);
  return done;
}

std::optional<Done> HXEditToolbar::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
  snap(scrollView);
  return done;
}

// Aligns the strip to a whole tool. With 80-point items an offset of 130 gives 1.625, rounds to 2
// and scrolls to 160.
void HXEditToolbar::snap(UIScrollView& scrollView) {
  auto strip = edit_scrollMenu();
  // Accepts only the scroll view that sits directly inside the strip.
  if (!strip || scrollView.superview() != strip) return;
  const double width = strip->itemSize().width;
  // A strip without a flow layout reports a zero item size, which must not be divided by.
  if (width <= 0) return;
  const float n = std::round(float(scrollView.contentOffset().x / width));
  scrollView.setContentOffset(CGPointMake(width * double(n), 0), true);
}

// ---- undo, colour and brush ----

void HXEditToolbar::revoke_buttonClick(UIButton& button) {
  // Keeps the toolbar alive through both delegate calls, as the first may drop the last outside
  // reference.
  auto self = selfAs<HXEditToolbar>();
  const auto tag = uint64_t(button.tag());
  auto d = delegate();
  if (!d) return;
  // The undo has to happen before the question, so that the button reflects what is left to undo
  // afterwards.
  d->hx_editToolbarSubDidRevokeAtIndex(*this, tag);
  button.setEnabled(d->hx_editToolbarCanRevokeAtIndex(*this, tag));
}

// Only switches undo on, for use after something was drawn. Switching off happens through the
// delegate's answer when a menu opens or after an undo. Tags other than draw and splash do
// nothing.
void HXEditToolbar::setRevokeAtIndex(uint64_t tag) {
  std::shared_ptr<UIButton> revoke;
  if (tag == HXEditToolbarTypeDraw) revoke = edit_drawMenu_revoke();
  if (tag == HXEditToolbarTypeSplash) revoke = edit_splashMenu_revoke();
  if (revoke) revoke->setEnabled(true);
}

std::optional<Done> HXEditToolbar::YRPickColorViewDidSelectColor(YRPickColorView&, const UIColor& color) {
  if (auto d = delegate()) d->hx_editToolbarDrawColorDidChange(*this, color);
  return done;
}

void HXEditToolbar::setDrawSliderColorAtIndex(size_t index) {
  auto picker = draw_colorSlider();
  if (!picker) return;
  picker->setIndex(index);
  // Reports the colour read back from the picker after the index was set.
  if (auto d = delegate()) d->hx_editToolbarDrawColorDidChange(*this, picker->color());
}

// An unknown brush type is ignored entirely, while an unknown or unchanged stamp type still lets
// the brush change. For type 4 with stamp 2 while stamp 0 is current, the button tagged 3 is found
// and its click handler does the rest.
void HXEditToolbar::setDrawBrushAtIndex(uint64_t brushType, uint64_t stampType) {
  if (brushType >= std::size(kBrushIcons)) return;
  // Stored first because the stamp click handler reads the brush type from this field.
  edit_drawMenu_brushType_ = brushType;
  if (auto stamps = draw_stampView(); stamps && stampType != edit_drawMenu_stampBrushType_ && stampType < std::size(kStampSets)) {
    if (auto button = std::dynamic_pointer_cast<UIButton>(stamps->viewWithTag(int64_t(stampType + 1)))) {
      edit_drawMenu_stampBrushType_ = stampType;
      drawMenu_stampButtonClick(*button);
      // The click handler has already created the brush and told the delegate; going on would do
      // both twice.
      return;
    }
  }
  setEdit_drawMenu_brushType(brushType);
}

std::shared_ptr<HXBrush> HXEditToolbar::makeBrush(uint64_t brushType) const {
  switch (brushType) {
    case 0: return std::make_shared<HXPaintBrush>();
    case 1: return std::make_shared<HXHighlightBrush>();
    case 2: return HXChalkBrush::initWithImageName("brush/EditImageChalkBrush@2x.png");
    case 3: return std::make_shared<HXFluorescentBrush>();
    case kStampBrushKind: {
      if (edit_drawMenu_stampBrushType_ >= std::size(kStampSets)) return nullptr;
      const StampSet& set = kStampSets[edit_drawMenu_stampBrushType_];
      std::vector<std::string> patterns;
      for (int i = 1; i <= set.count; ++i)
        patterns.push_back(std::string("brush/") + set.folder + "/" + std::to_string(i) + "@2x.png");
      auto stamp = std::make_shared<HXStampBrush>();
      stamp->setPatterns(std::move(patterns));
      stamp->setScale(set.scale);
      return stamp;
    }
    case 5: return std::make_shared<HXEraserBrush>();
    default: return nullptr;
  }
}

void HXEditToolbar::setEdit_drawMenu_brushType(uint64_t brushType) {
  edit_drawMenu_brushType_ = brushType;
  if (auto picker = draw_colorSlider()) picker->setHidden(brushType == kStampBrushKind);
  if (auto stamps = draw_stampView()) stamps->setHidden(brushType != kStampBrushKind);
  auto brush = makeBrush(brushType);
  if (!brush) {
    // Falls back to the paint brush, which can always be made, so the recursion goes one level
    // deep at most.
    if (brushType != 0) setEdit_drawMenu_brushType(0);
    return;
  }
  brush->setBundle(HX_mediaEditingBundle());
  // Indexing is in range here, since makeBrush has returned null for types beyond the icon table.
  if (auto button = edit_drawMenu_brush()) button->setImage(HXME_imageNamed(kBrushIcons[brushType]), UIControlStateNormal);
  auto self = selfAs<HXEditToolbar>();
  if (auto d = delegate()) d->hx_editToolbarDrawBrushDidChange(*this, brush);
}

// Moves the highlight to the clicked stamp and rebuilds the brush. Clicking the current stamp does
// nothing, so the delegate gets no repeated call.
void HXEditToolbar::drawMenu_stampButtonClick(UIButton& button) {
  auto current = edit_drawMenu_action_button();
  if (current.get() == &button) return;
  if (current) {
    current->setSelected(false);
    current->layer()->setBorderColor(UIColor::whiteColor());
  }
  button.setSelected(true);
  button.layer()->setBorderColor(selectedStampBorder());
  edit_drawMenu_action_button_ = button.selfAs<UIButton>();
  // Must precede the next call, as makeBrush picks the stamp set from this field. If the current
  // brush is not the stamp, the choice is merely remembered for later.
  edit_drawMenu_stampBrushType_ = uint64_t(button.tag() - 1);
  setEdit_drawMenu_brushType(edit_drawMenu_brushType_);
}

void HXEditToolbar::setDrawBrushWait(bool wait) {
  if (auto button = edit_drawMenu_brush()) button->setEnabled(!wait);
}

// ---- splash ----

std::shared_ptr<UIButton> HXEditToolbar::splashButton(uint64_t index) const {
  auto menu = edit_splashMenu();
  if (!menu || index >= kSplashKinds) return nullptr;
  return std::dynamic_pointer_cast<UIButton>(menu->viewWithTag(int64_t(index + 1)));
}

// The delegate receives the kind as the row and the splash tool bit as the section of the index
// path. A click on the current kind is dropped.
void HXEditToolbar::splashMenu_buttonClick(UIButton& button) {
  auto current = edit_splashMenu_action_button();
  if (current.get() == &button) return;
  if (current) current->setSelected(false);
  button.setSelected(true);
  edit_splashMenu_action_button_ = button.selfAs<UIButton>();
  auto self = selfAs<HXEditToolbar>();
  if (auto d = delegate())
    d->hx_editToolbarSubDidSelectAtIndex(*this, NSIndexPath::indexPathForRow(button.tag() - 1, HXEditToolbarTypeSplash));
}

// Takes the same path as a tap, so the delegate is told about a change made from code as well.
void HXEditToolbar::setSplashIndex(uint64_t index) {
  if (auto button = splashButton(index)) splashMenu_buttonClick(*button);
}

// Swaps a splash button for a spinner in the same place and back. For index 1 the button has tag 2
// and the spinner 102.
void HXEditToolbar::setSplashWait(bool wait, uint64_t index) {
  auto button = splashButton(index);
  auto parent = button ? button->superview() : nullptr;
  if (!parent) return;
  const int64_t spinnerTag = button->tag() + int64_t(kSpinnerTagOffset);
  if (wait) {
    // A spinner already there means the wait is running; a second one would be left behind when
    // the wait ends.
    if (parent->viewWithTag(spinnerTag)) return;
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::White);
    spinner->setFrame(button->frame());
    spinner->setTag(spinnerTag);
    parent->addSubview(spinner);
    spinner->startAnimating();
    button->setHidden(true);
  } else {
    if (auto spinner = parent->viewWithTag(spinnerTag)) spinner->removeFromSuperview();
    button->setHidden(false);
  }
}

// ---- rate ----

float HXEditToolbar::rate() const {
  auto slider = edit_rateMenu_slider();
  return slider ? slider->value() : 0;
}

// Updates slider and label without calling the delegate, unlike a change made by the user.
void HXEditToolbar::setRate(float rate) {
  if (auto slider = edit_rateMenu_slider()) slider->setValue(rate);
  if (auto tips = edit_rateMenu_tipsButton()) tips->setTitle(rateTitle(rate), UIControlStateNormal);
}

// During the drag just the label follows; the delegate hears of the rate on release.
void HXEditToolbar::sliderDidChange(UISlider& slider) {
  if (auto tips = edit_rateMenu_tipsButton()) tips->setTitle(rateTitle(slider.value()), UIControlStateNormal);
}

// Rounds to one decimal by printing and parsing, in the same format as the label. Releasing at
// 1.26 reports 1.3 and moves the slider there, so label, slider and delegate agree.
void HXEditToolbar::sliderDidChangeEnd(UISlider& slider) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", double(slider.value()));
  const float rate = std::strtof(text, nullptr);
  auto self = selfAs<HXEditToolbar>();
  if (auto d = delegate()) d->hx_editToolbarRateDidChange(*this, rate);
  slider.setValue(rate);
}

// Tapping the label returns to normal speed and reports it, even if the rate was already 1.
void HXEditToolbar::sliderTipsOnClick(UIButton& button) {
  button.setTitle(rateTitle(1.0f), UIControlStateNormal);
  auto slider = edit_rateMenu_slider();
  if (!slider) return;
  slider->setValue(1.0f);
  auto self = selfAs<HXEditToolbar>();
  if (auto d = delegate()) d->hx_editToolbarRateDidChange(*this, slider->value());
}
