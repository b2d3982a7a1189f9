/*
 * Drives text fields and text views through the simulated touchscreen and keyboard, then checks
 * the text, the focus, the delegate calls and the keyboard notifications. The fixture collects
 * notification names in notes and the latest keyboard frame in lastFrame, and the delegates below
 * log or count what they are asked. Tests that expect the keyboard to hide, or to stay up, run the
 * loop until idle first, so that delayed work has been done.
 */
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIKitFixture.h"

namespace {
class TextFieldDelegate : public UITextFieldDelegate {
 public:
  std::vector<std::string> calls;
  size_t maxUnits = 100;
  std::optional<Done> textFieldDidBeginEditing(UITextField&) override { return calls.push_back("begin"), done; }
  std::optional<Done> textFieldDidEndEditing(UITextField&) override { return calls.push_back("end"), done; }
  std::optional<bool> textField(UITextField& f, NSRange r, const std::string& s) override {
    calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " " + s);
    // The field still holds its old text here, so the new length is worked out: the old units,
    // less those replaced, plus those coming in.
    return UTF16Length(f.text()) - r.length + UTF16Length(s) <= maxUnits;
  }
  std::optional<bool> textFieldShouldReturn(UITextField& f) override {
    calls.push_back("return");
    // Resigning inside the callback makes "end" follow "return" in the log.
    f.resignFirstResponder();
    return false;
  }
};

class UITextFieldTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // Done before observing, so that keyboard state from an earlier test cannot reach notes.
    UIKeyboard::TEST_reset();
    for (auto name : {UIKeyboardWillShowNotification, UIKeyboardDidHideNotification})
      NSNotificationCenter::defaultCenter().addObserver(this, name, [this](const NSNotification& n) {
        notes.push_back(n.name);
        // The cast gives null for any other payload, and lastFrame then keeps its value.
        if (auto* info = std::any_cast<UIKeyboardNotificationInfo>(&n.userInfo)) lastFrame = info->frameEnd;
      });
  }
  void TearDown() override {
    // The observer blocks capture this, so they must go before the fixture does.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    UIKitFixture::TearDown();
  }
  std::vector<std::string> notes;
  CGRect lastFrame;
};
}  // namespace

TEST_F(UITextFieldTest, TapFocusesTypingEditsReturnAsksTheDelegate) {
  auto field = std::make_shared<UITextField>(CGRectMake(20, 100, 200, 40));
  window()->addSubview(field);
  // The field holds its delegate weakly; this local keeps it alive for the test.
  auto d = std::make_shared<TextFieldDelegate>();
  field->setDelegate(d);
  int changes = 0;
  field->addTarget(nullptr, [&](UIControl&) { ++changes; }, UIControlEventEditingChanged);
  auto& device = Device::current();
  EXPECT_FALSE(device.keyboard().type("lost"));  // nothing has focus
  device.touchscreen().tap({100, 120});
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(notes, std::vector<std::string>{UIKeyboardWillShowNotification});
  EXPECT_EQ(lastFrame.size.height, 291 + 34);
  EXPECT_TRUE(device.keyboard().type("h\xC3\xA9!\b"));
  EXPECT_EQ(field->text(), "h\xC3\xA9");
  // The letters arrive as one run and the backspace as a second edit, hence two changes.
  EXPECT_EQ(changes, 2);
  device.keyboard().type("\n");
  EXPECT_FALSE(field->isFirstResponder());
  runUntilIdle();
  EXPECT_EQ(notes.back(), UIKeyboardDidHideNotification);
  // The backspace range is in UTF-16 units: the three characters before it are 3 units though 4
  // bytes, so the last one is {2, 1}.
  EXPECT_EQ(d->calls, (std::vector<std::string>{"begin", "change 0,0 h\xC3\xA9!", "change 2,1 ", "return", "end"}));
}

TEST_F(UITextFieldTest, DelegateVetoKeepsTheText) {
  auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
  window()->addSubview(field);
  auto d = std::make_shared<TextFieldDelegate>();
  // "ab" makes 2 units and passes; adding "cd" would make 4, so that whole run is refused and no
  // part of it is kept.
  d->maxUnits = 3;
  field->setDelegate(d);
  ASSERT_TRUE(field->becomeFirstResponder());
  Device::current().keyboard().type("ab");
  Device::current().keyboard().type("cd");
  EXPECT_EQ(field->text(), "ab");
  // Moving focus to another field keeps the keyboard up.
  auto other = std::make_shared<UITextField>(CGRectMake(0, 40, 100, 30));
  window()->addSubview(other);
  ASSERT_TRUE(other->becomeFirstResponder());
  // Gives a pending hide the chance to post, so its absence from notes means something.
  runUntilIdle();
  EXPECT_EQ(notes, std::vector<std::string>{UIKeyboardWillShowNotification});
}

namespace {
class ViewDelegate : public UITextViewDelegate {
 public:
  int changes = 0;
  std::optional<Done> textViewDidChange(UITextView&) override { return ++changes, done; }
};
}  // namespace

TEST_F(UITextFieldTest, TextViewTakesLinesAndGrowsItsContent) {
  auto view = std::make_shared<UITextView>(CGRectMake(0, 100, 200, 60));
  window()->addSubview(view);
  auto d = std::make_shared<ViewDelegate>();
  view->setDelegate(d);
  Device::current().touchscreen().tap({100, 130});
  ASSERT_TRUE(view->isFirstResponder());
  // The empty view already counts one line of the typing font, which makes this a fair base for
  // the comparison below.
  const double before = view->contentSize().height;
  Device::current().keyboard().type("one\ntwo\nthree\nfour\b");
  EXPECT_EQ(view->text(), "one\ntwo\nthree\nfou");
  EXPECT_EQ(d->changes, 8);  // three runs of text, three returns, a run, a backspace
  EXPECT_GT(view->contentSize().height, 3 * before);
  EXPECT_EQ(notes, std::vector<std::string>{UIKeyboardWillShowNotification});
}

TEST_F(UITextFieldTest, BackspaceRemovesOneWholeCharacterInFieldsAndViews) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ab", "a"},
      {"a\xC3\xA9", "a"},          // two bytes
      {"a\xE4\xB8\xAD", "a"},      // three bytes
      {"a\xF0\x9F\x98\x80", "a"},  // four bytes, two UTF-16 units
      {"", ""},
  };
  for (const auto& [text, left] : cases) {
    auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
    auto view = std::make_shared<UITextView>(CGRectMake(0, 40, 100, 60));
    window()->addSubview(field);
    window()->addSubview(view);
    field->setText(text);
    view->setText(text);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Must come before the view takes focus, because deleteBackward does nothing in a field
    // without it.
    field->deleteBackward();
    ASSERT_TRUE(view->becomeFirstResponder());
    // setText left the caret at the end, so the last character is the one to go.
    view->deleteBackward();
    EXPECT_EQ(field->text(), left) << text;
    EXPECT_EQ(view->text(), left) << text;
    // Both views leave the window, so the next case starts with nothing focused or overlapping.
    field->removeFromSuperview();
    view->removeFromSuperview();
  }
}
