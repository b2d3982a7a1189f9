/*
 * Drives a text view through the device's keyboard and input method, then checks the text,
 * selection, delegate questions and attributes that result. The fixture puts one focused view in
 * the window, so typed keys reach it without being addressed to it. Its delegate logs proposed
 * changes as strings in order, which lets a test compare the whole conversation at once. Ranges
 * count UTF-16 units, not bytes or visible characters.
 */
#include "platform/ui/UITextView.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/InputMethod.h"
#include "platform/graphics/NSLayoutManager.h"
#include "platform/graphics/NSTextContainer.h"
#include "platform/graphics/NSTextStorage.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIKitFixture.h"

namespace {
// Records each question with the range and text, and may refuse.
class Questions : public UITextViewDelegate {
 public:
  std::vector<std::string> asked;
  bool refuse = false;
  std::optional<bool> textView(UITextView& v, NSRange r, const std::string& text) override {
    // Logged before the answer, so refused changes show up too. Replacing five units at 6 with
    // "there" reads "6+5 'there'", and " marked" is added if a composition is standing at that
    // moment.
    asked.push_back(std::to_string(r.location) + "+" + std::to_string(r.length) + " '" + text + "'" +
                    (v.markedTextRange() ? " marked" : ""));
    return !refuse;
  }
};

class UITextViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    view = std::make_shared<UITextView>(CGRectMake(0, 100, 300, 200));
    window()->addSubview(view);
    // The view holds its delegate weakly; the fixture's member is what keeps it alive during the
    // test.
    view->setDelegate(questions);
    ASSERT_TRUE(view->becomeFirstResponder());
  }
  Keyboard& keyboard() { return Device::current().keyboard(); }
  InputMethod& input() { return InputMethod::current(); }
  std::shared_ptr<UITextView> view;
  std::shared_ptr<Questions> questions = std::make_shared<Questions>();
};
}  // namespace

TEST_F(UITextViewTest, TypingReplacesTheSelectionAndTheDelegateHearsTheRange) {
  view->setText("hello world");
  view->setSelectedRange({6, 5});
  keyboard().type("there");
  EXPECT_EQ(view->text(), "hello there");
  // The caret lands after the new text: 6 + 5 = 11, with nothing selected.
  EXPECT_EQ(view->selectedRange(), (NSRange{11, 0}));
  view->setSelectedRange({0, 0});
  input().paste("oh, ");
  EXPECT_EQ(view->text(), "oh, hello there");
  questions->refuse = true;
  keyboard().type("x");
  EXPECT_EQ(view->text(), "oh, hello there");
  // No entry stands for setText, which is not put to the delegate. The refused "x" is asked at 4
  // because pasting the four characters of "oh, " moved the caret there.
  EXPECT_EQ(questions->asked, (std::vector<std::string>{"6+5 'there'", "0+0 'oh, '", "4+0 'x'"}));
}

TEST_F(UITextViewTest, AnInputMethodComposesMarkedTextUntilItCommits) {
  view->setText("ab");
  EXPECT_FALSE(view->markedTextRange());
  input().compose("n");
  // Composing again replaces the marked "n" at 2+1 and does not add after it, so the text becomes
  // "abni", not "abnni".
  input().compose("ni");
  auto marked = view->markedTextRange();
  ASSERT_TRUE(marked);
  EXPECT_EQ(view->offsetFromPosition(view->beginningOfDocument(), marked->start), 2);
  EXPECT_EQ(marked->end.offset, 4u);
  EXPECT_EQ(view->text(), "abni");
  input().commit("\xE4\xBD\xA0");  // 你
  EXPECT_FALSE(view->markedTextRange());
  EXPECT_EQ(view->text(), "ab\xE4\xBD\xA0");
  // The commit is asked about while the composition still stands.
  EXPECT_EQ(questions->asked, (std::vector<std::string>{"2+0 'n'", "2+1 'ni' marked", "2+2 '\xE4\xBD\xA0' marked"}));
  EXPECT_EQ(view->textInputMode().primaryLanguage, "en-US");
  input().setLanguage("zh-Hans");
  EXPECT_EQ(view->textInputMode().primaryLanguage, "zh-Hans");
  EXPECT_FALSE(view->positionFromPosition(view->beginningOfDocument(), -1));
  EXPECT_EQ(view->positionFromPosition(view->beginningOfDocument(), 3)->offset, 3u);
}

TEST_F(UITextViewTest, BackspaceRemovesAWholeComposedSequence) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", "a"},  // a flag: two regional indicators
      {"ae\xCC\x81", "a"},                         // e with a combining acute
      {"ab", "a"},
  };
  // No caret is set here, so the deletion has to start from the end of the new text.
  for (const auto& [text, left] : cases) {
    view->setText(text);
    view->deleteBackward();
    EXPECT_EQ(view->text(), left) << text;
  }
  // The emoji takes two UTF-16 units, so "b" starts at 3. The literal is split because "b" is a
  // hex digit and would be read as part of the escape before it.
  EXPECT_EQ(TextLayout::rangesOfComposedCharacterSequences("a\xF0\x9F\x98\x80" "b"),
            (std::vector<NSRange>{{0, 1}, {1, 2}, {3, 1}}));
}

TEST_F(UITextViewTest, LaysOutInTheGivenContainersManagerAndStorage) {
  auto storage = std::make_shared<NSTextStorage>();
  auto manager = std::make_shared<NSLayoutManager>();
  storage->addLayoutManager(manager);
  auto container = std::make_shared<NSTextContainer>(CGSizeZero);
  manager->addTextContainer(container);
  auto own = std::make_shared<UITextView>(CGRectMake(0, 0, 200, 100), container);
  EXPECT_EQ(own->textStorage(), storage);
  EXPECT_EQ(own->layoutManager(), manager);
  EXPECT_EQ(own->textContainer()->size().width, 200);  // tracks the view's width
  NSParagraphStyle style;
  style.lineSpacing = 8;
  own->setTypingAttributes({NSFontDescription{"DejaVu Sans", 35}, std::nullopt, style});
  // The storage is still empty, so the typed characters can get their font and spacing from the
  // typing attributes alone.
  own->setAttributedText(NSAttributedString("", own->typingAttributes()));
  window()->addSubview(own);
  ASSERT_TRUE(own->becomeFirstResponder());
  keyboard().type("one\ntwo");
  EXPECT_EQ(storage->string(), "one\ntwo");
  // Index 5 is the "w" of "two", past the line break, so the attributes must hold across
  // paragraphs.
  EXPECT_EQ(storage->attributesAtIndex(5).font->pointSize, 35);
  EXPECT_EQ(storage->attributesAtIndex(5).paragraphStyle->lineSpacing, 8);
  EXPECT_EQ(own->font().pointSize, 35);
  own->setTextColor(UIColor::whiteColor());
  EXPECT_EQ(own->textColor(), UIColor::whiteColor());
  EXPECT_EQ(*storage->attributesAtIndex(6).foregroundColor, (CGColor{1, 1, 1, 1}));
}
