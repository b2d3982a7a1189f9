/*
 * Drives a text bar in a window through simulated typing, pasting and composing, then checks its
 * text, colours, layout and what its owner hears. A fresh bar is attached and made first responder
 * before each case, so keyboard and input-method events land in its text view while the owner stub
 * tallies the callbacks. Lengths are checked in UTF-16 units, but the strings are UTF-8, so
 * offsets into them count bytes. Some cases call the bar's handlers directly instead of simulating
 * a touch, so they set the picker's index themselves where its place matters.
 */
#include "editor/photo/stickers/HXTextBar.h"

#include <gtest/gtest.h>

#include "editor/photo/bars/YRPickColorView.h"
#include "editor/photo/stickers/HXText.h"
#include "editor/photo/stickers/HXTextBarDelegate.h"
#include "editor/photo/stickers/HXTextViewBackgroundLayoutManager.h"
#include "platform/device/Device.h"
#include "platform/device/InputMethod.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/NSTextStorage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
class Owner : public HXTextBarDelegate {
 public:
  // Counts are kept beside the delivered text because a null text is a valid result: only the
  // count tells a null delivery from no call at all.
  int limits = 0, cancels = 0, finishes = 0;
  std::shared_ptr<HXText> finished;
  std::optional<Done> hx_textBarController(HXTextBar&, const std::shared_ptr<HXText>& text) override {
    ++finishes;
    finished = text;
    return done;
  }
  std::optional<Done> hx_textBarControllerDidCancel(HXTextBar&) override { return ++cancels, done; }
  std::optional<Done> hx_textBarControllerDidReachMaximumLimit(HXTextBar&) override { return ++limits, done; }
};

const std::string kEmoji = "\xF0\x9F\x98\x80";  // two UTF-16 units

class HXTextBarTest : public UIKitFixture {
 protected:
  // The base set-up runs first because the window comes from it. The bar joins the window before
  // it is asked to become first responder, and a refusal there ends the case at once, since later
  // key presses would have no text view to reach.
  void SetUp() override {
    UIKitFixture::SetUp();
    bar = HXTextBar::initWithFrame(window()->bounds());
    window()->addSubview(bar);
    bar->setDelegate(owner);
    ASSERT_TRUE(bar->becomeFirstResponder());
  }
  std::shared_ptr<UITextView> textView() { return bar->hx_textView(); }
  Keyboard& keyboard() { return Device::current().keyboard(); }
  InputMethod& input() { return InputMethod::current(); }
  // Measured in the limit's own unit: the emoji counts as 2 here, though it takes 4 bytes in the
  // string.
  size_t units() { return NSStringUTF16Length(textView()->text()); }
  // Hands the real button, found by its tag 220, to the click handler, so the handler can change
  // the selected state that other cases read back from the same button.
  void toggleBackground() {
    auto button = std::static_pointer_cast<UIButton>(bar->hx_keyboardBar()->viewWithTag(220));
    bar->fontBG_buttonClick(*button);
  }
  std::shared_ptr<HXTextBar> bar;
  // The bar keeps only a weak pointer to its delegate, so the fixture must hold the owner for the
  // whole case. The initialiser runs before SetUp, which passes the owner on.
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};
}  // namespace

TEST_F(HXTextBarTest, APasteIsCutToTheLimitInWholeCharacters) {
  keyboard().type(std::string(148, 'x'));
  // 148 units leave room for 2, so of the ten pasted letters only "ab" goes in, and the owner
  // hears once however much was dropped.
  input().paste("abcdefghij");
  EXPECT_EQ(units(), 150u);
  EXPECT_EQ(textView()->text().substr(146), "xxab");
  EXPECT_EQ(owner->limits, 1);
  // Two-unit characters: only whole ones that fit.
  textView()->setText(std::string(148, 'x'));
  // The first emoji fills units 149 and 150 and the other two are dropped. The text before it is
  // ASCII, so byte offset 148 is also unit offset 148.
  input().paste(kEmoji + kEmoji + kEmoji);
  EXPECT_EQ(units(), 150u);
  EXPECT_EQ(textView()->text().substr(148), kEmoji);
  EXPECT_EQ(owner->limits, 2);
  // Nothing fits: refused, the text kept, the owner told.
  keyboard().type("y");
  EXPECT_EQ(units(), 150u);
  EXPECT_EQ(owner->limits, 3);
  textView()->setText(std::string(149, 'x'));
  keyboard().type(kEmoji);  // would straddle unit 150
  EXPECT_EQ(textView()->text(), std::string(149, 'x'));
  EXPECT_EQ(owner->limits, 4);
}

TEST_F(HXTextBarTest, CompositionsAreAllowedWhileTheyStartBelowTheLimit) {
  input().setLanguage("zh-Hans");
  textView()->setText(std::string(149, 'x'));
  input().compose("n");
  input().compose("ni");
  // Each step replaces the composed text, so the length is 149 + 3 = 152. Going past the limit is
  // tolerated here and the owner hears nothing.
  input().compose("nih");
  EXPECT_EQ(units(), 152u);  // the composition started at 149
  EXPECT_EQ(owner->limits, 0);
  // Other input modes cut before the character holding unit 150 even while composing.
  input().setLanguage("en-US");
  textView()->setText(std::string(149, 'x'));
  input().compose("n");
  // "n" brings the text to exactly 150 units; "ni" would make 151, so the "i" is cut although the
  // composition is still open.
  input().compose("ni");
  EXPECT_EQ(textView()->text(), std::string(149, 'x') + "n");
}

TEST_F(HXTextBarTest, AnInputModesLanguageDecidesWhenLongTextIsCut) {
  input().setLanguage("zh-Hans");
  textView()->setText(std::string(149, 'x'));
  input().compose("n");
  input().compose("ni");
  input().compose("nihao");
  EXPECT_EQ(units(), 154u);  // not cut while composing
  // The two committed characters are one unit each, giving 149 + 2 = 151, so the second is cut.
  // The one that stays is three bytes long in UTF-8.
  input().commit("\xE4\xBD\xA0\xE5\xA5\xBD");  // 你好
  EXPECT_EQ(units(), 150u);  // cut once the composition ends
  EXPECT_EQ(textView()->text().substr(149), "\xE4\xBD\xA0");
  // An emoji straddling unit 150 goes whole, in this mode too.
  textView()->setText(std::string(149, 'x'));
  input().compose("a");
  // 149 + 2 = 151 units: cutting at 150 would split the pair, so the text falls back to 149 and
  // stays one short of the limit.
  input().commit(kEmoji);
  EXPECT_EQ(textView()->text(), std::string(149, 'x'));
  // Other modes drop a straddling emoji whole.
  input().setLanguage("en-US");
  textView()->setText(std::string(149, 'x'));
  input().compose(kEmoji);
  EXPECT_EQ(textView()->text(), std::string(149, 'x'));
}

TEST_F(HXTextBarTest, TheBackgroundMakesTheTextContrastWithThePickedColour) {
  auto picker = bar->hx_colorSlider();
  const auto red = HXTextBar::palette()[2];
  toggleBackground();
  EXPECT_EQ(bar->layoutManager()->type(), 2);
  // With the background on, the picked colour goes to the layout manager and the text takes a
  // contrasting one: black on white, white on red. With it off, the text takes the picked colour
  // itself.
  bar->YRPickColorViewDidSelectColor(*picker, UIColor::whiteColor());
  EXPECT_EQ(textView()->textColor(), UIColor::blackColor());
  EXPECT_EQ(bar->layoutManager()->usedColor(), UIColor::whiteColor());
  bar->YRPickColorViewDidSelectColor(*picker, red);
  EXPECT_EQ(textView()->textColor(), UIColor::whiteColor());
  EXPECT_EQ(bar->layoutManager()->usedColor(), red);
  toggleBackground();
  EXPECT_EQ(bar->layoutManager()->type(), 0);
  picker->setIndex(2);
  bar->YRPickColorViewDidSelectColor(*picker, red);
  EXPECT_EQ(textView()->textColor(), red);
  // Typed text takes the colour too.
  keyboard().type("hi");
  // Reads the second typed character, so the colour has to hold beyond the first one.
  EXPECT_EQ(*textView()->textStorage()->attributesAtIndex(1).foregroundColor, (CGColor{red.red, red.green, red.blue, 1}));
}

TEST_F(HXTextBarTest, OKDeliversTheTextOrNilAndCancelIsHeard) {
  // OK on an empty text still calls the owner, with null in place of a text object.
  bar->finishButtonClick();
  EXPECT_EQ(owner->finishes, 1);
  EXPECT_FALSE(owner->finished);
  keyboard().type("one\ntwo");
  toggleBackground();
  bar->finishButtonClick();
  ASSERT_TRUE(owner->finished);
  EXPECT_EQ(owner->finished->attributedText()->string(), "one\ntwo");
  EXPECT_EQ(owner->finished->layoutData()->type, 2);
  EXPECT_EQ(owner->finished->layoutData()->color, UIColor::whiteColor());
  EXPECT_GT(owner->finished->usedRect().size.height, 70);  // two lines of 35 points
  // Cancel is pressed through a touch on its title, so the button's connection to the handler is
  // covered as well as the handler.
  ASSERT_TRUE(Device::current().touchscreen().tapTitle(bar->topbar()->subviews()[0]->accessibilityTitles()[0]));
  EXPECT_EQ(owner->cancels, 1);
}

TEST_F(HXTextBarTest, ShowingATextRestoresItsStyleColoursAndThePickersPlace) {
  const auto blue = HXTextBar::palette()[8];
  NSTextAttributes attributes{NSFontDescription{"DejaVu Sans", 35}, CGColor{1, 1, 1, 1}, NSParagraphStyle{8}};
  auto text = std::make_shared<HXText>();
  text->setAttributedText(NSAttributedString("hello", attributes));
  text->setLayoutData(HXTextLayoutData{2, 0.18, blue, {}, std::nullopt});
  // With the background on, the picker follows the stored background colour, palette entry 8, and
  // not the white of the text.
  bar->setShowText(text);
  EXPECT_EQ(bar->layoutManager()->type(), 2);
  EXPECT_TRUE(std::static_pointer_cast<UIButton>(bar->hx_keyboardBar()->viewWithTag(220))->isSelected());
  EXPECT_EQ(bar->hx_colorSlider()->index(), 8u);
  EXPECT_EQ(bar->layoutManager()->usedColor(), blue);
  EXPECT_EQ(textView()->textColor(), UIColor::whiteColor());
  EXPECT_EQ(textView()->text(), "hello");
  // Without the background the picker goes to the text's colour, or white when not in the palette.
  auto plain = std::make_shared<HXText>();
  plain->setAttributedText(NSAttributedString("hi", {NSFontDescription{"DejaVu Sans", 35}, CGColor{0.5, 0.1, 0.3, 1}}));
  plain->setLayoutData(HXTextLayoutData{});
  bar->setShowText(plain);
  EXPECT_FALSE(std::static_pointer_cast<UIButton>(bar->hx_keyboardBar()->viewWithTag(220))->isSelected());
  EXPECT_EQ(bar->hx_colorSlider()->index(), 0u);
  // The text's own colour is not kept: as it has no palette entry, the picker falls to index 0 and
  // the text is recoloured white to match.
  EXPECT_EQ(textView()->textColor(), UIColor::whiteColor());
}

TEST_F(HXTextBarTest, ALayoutBlockSetsTheTopBarHeightButNotTheLimit) {
  auto custom = HXTextBar::initWithFrame(window()->bounds(), [](HXTextBar& b) {
    b.setCustomTopbarHeight(88);
    b.setMaxLimitCount(10);
  });
  // The block runs before the build, so its height of 88 sizes the top bar and pushes the text
  // view's top down to 88. The limit it sets does not last: the bar ends with 150.
  EXPECT_EQ(custom->topbar()->frame().size.height, 88);
  EXPECT_EQ(custom->hx_textView()->frame().origin.y, 88);
  EXPECT_EQ(custom->maxLimitCount(), 150u);
  EXPECT_EQ(custom->naviHeight(), 44);
}

TEST_F(HXTextBarTest, ANewBarShowsWhiteAndAnEmptyLargeTextWithoutBackground) {
  EXPECT_EQ(bar->hx_colorSlider()->color(), UIColor::whiteColor());
  EXPECT_EQ(bar->layoutManager()->usedColor(), UIColor::whiteColor());
  EXPECT_EQ(textView()->text(), "");
  EXPECT_EQ(textView()->font(), UIFont::systemFontOfSize(35));
  EXPECT_EQ(textView()->textAlignment(), 0);
  EXPECT_EQ(bar->layoutManager()->type(), 0);
  EXPECT_FALSE(std::static_pointer_cast<UIButton>(bar->hx_keyboardBar()->viewWithTag(220))->isSelected());
  // The top bar: cancel on the left, the green OK on the right.
  auto ok = std::static_pointer_cast<UIButton>(bar->topbar()->subviews()[1]);
  // The window is 390 points wide, so OK starts at 318 and ends at 378, leaving 12 points to the
  // right edge.
  EXPECT_EQ(ok->frame(), CGRectMake(390 - 72, 15, 60, 34));
  EXPECT_EQ(ok->backgroundColor(), UIColor::colorWithRed(3 / 255.0, 184 / 255.0, 89 / 255.0, 1));
  auto shot = UIViewRenderer::renderView(*bar);
  ASSERT_TRUE(shot);
  EXPECT_LT(shot->pixelAt(200, 300)[0], 60);  // the dark blur
}

TEST_F(HXTextBarTest, TheKeyboardBarRidesAboveTheKeyboard) {
  runUntilIdle();
  const double keyboardHeight = UIKeyboard::shownFrame().size.height;
  advance(0.3);
  // The window is 844 points high. With a keyboard of 300, for example, the bar's top would be at
  // 844 - 300 - 44 = 500.
  EXPECT_EQ(bar->hx_keyboardBar()->frame().origin.y, 844 - keyboardHeight - 44);
  EXPECT_EQ(textView()->frame().size.height, 844 - bar->hx_keyboardBar()->frame().origin.y);
}

TEST_F(HXTextBarTest, TwoLinesWithTheBackgroundAreDrawnAsOneJoinedShape) {
  toggleBackground();
  bar->hx_colorSlider()->setIndex(2);  // as a touch on the red segment leaves it
  bar->YRPickColorViewDidSelectColor(*bar->hx_colorSlider(), HXTextBar::palette()[2]);
  keyboard().type("Hello\nHi");
  // Editing ends before the picture is taken, so a blinking caret cannot alter the pixels.
  bar->resignFirstResponder();
  runUntilIdle();
  auto shot = UIViewRenderer::renderView(*textView());
  ASSERT_TRUE(shot);
  const auto rects = bar->layoutManager()->allUsedRects();
  // Stops here unless there is one rectangle per line, since the second is indexed below.
  ASSERT_EQ(rects.size(), 2u);
  // The fill runs without a gap from the first line into the second, where both lines are.
  const double x = 8 + rects[1].origin.x + 10;
  const double seam = 8 + CGRectGetMaxY(rects[0]);
  // The 8 turns layout coordinates into view coordinates. The column lies 10 points inside the
  // second line, and 3 points are left off at the top and bottom to stay clear of the shape's
  // edges. White letters pass the red-channel check as well as the red fill, so crossing a glyph
  // does no harm.
  for (double y = 8 + rects[0].origin.y + 3; y < 8 + CGRectGetMaxY(rects[1]) - 3; y += 2) {
    auto p = shot->pixelAt(int(x), int(y));
    EXPECT_GT(int(p[0]), 200) << "y " << y << " seam " << seam;
    EXPECT_EQ(int(p[3]), 255) << "y " << y << " seam " << seam;
  }
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/text-bar-two-lines.png", 8), 0.01);
}
