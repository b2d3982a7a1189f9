/*
 * Checks the toast through a real window and a clock moved by hand: what text it shows, where its
 * box lands, how the icon is laid out and when it goes away. The tests read frames and state right
 * after show(), and move the clock where the hide timer matters.
 */
#include <gtest/gtest.h>

#include "platform/core/widgets/H5XUIToast.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIWindow.h"

namespace {
class H5XUIToastTest : public UIKitFixture {
 protected:
  std::shared_ptr<H5XUIToast> shown(bool rich, const std::string& text,
                                    const std::function<void(H5XUIToast&)>& configure = nullptr) {
    auto toast = H5XUIToast::initWithSuperView(window(), rich);
    toast->setLabelText(text);
    // Settings go in before the toast is added and shown, so its first placement already uses
    // them.
    if (configure) configure(*toast);
    window()->addSubview(toast);
    toast->show(true);
    return toast;
  }
};
}  // namespace

TEST_F(H5XUIToastTest, RichTextShowsItsWordsAndLineBreaks) {
  struct Case {
    std::string html, shown;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"<b>Bold</b> and <font color=\"red\">red</font>", "Bold and red"},
      {"one<br/>two<BR>three", "one\ntwo\nthree"},
      {"<p>a</p><p>b</p>", "a\nb"},
      {"1 &lt; 2 &amp;&amp; 3 &gt; 2&nbsp;!", "1 < 2 && 3 > 2 !"},
      {"unclosed <b", "unclosed "},
  };
  // Each string is tried twice: as rich text it loses its tags and entities, as plain text it
  // comes back unchanged, markup included. Two paragraphs give one break between them and none at
  // the end; an unclosed tag is dropped, but the space before it stays.
  for (const auto& c : cases) {
    auto toast = H5XUIToast::initWithSuperView(window(), true);
    toast->setLabelText(c.html);
    EXPECT_EQ(toast->displayedText(), c.shown) << c.html;
    auto plain = H5XUIToast::initWithSuperView(window(), false);
    plain->setLabelText(c.html);
    EXPECT_EQ(plain->displayedText(), c.html);
  }
}

TEST_F(H5XUIToastTest, AlignmentsPlaceTheBox) {
  const CGRect w = window()->bounds();
  struct Case {
    std::optional<bool> right;
    int64_t vertical;
    std::string where;  // "left", "right", "middle" and "top", "center", "bottom"
  };
  const std::vector<Case> cases = {
      {std::nullopt, H5XUIToast::kBottom, "middle bottom"}, {false, H5XUIToast::kTop, "left top"},
      {true, H5XUIToast::kCenter, "right center"},          {std::nullopt, H5XUIToast::kCenter, "middle center"},
  };
  for (const auto& c : cases) {
    auto toast = shown(false, "Hello", [&](H5XUIToast& t) {
      if (c.right) t.setAlignment(*c.right);
      t.setVerticalAlignment(c.vertical);
    });
    const CGRect f = toast->frame();
    // Within one point of the window's middle counts as centred. Otherwise the box is left when
    // its left edge lies more than its own width before the middle line.
    std::string h = std::abs(CGRectGetMidX(f) - CGRectGetMidX(w)) < 1 ? "middle"
                    : f.origin.x < CGRectGetMidX(w) - f.size.width ? "left" : "right";
    std::string v = std::abs(CGRectGetMidY(f) - CGRectGetMidY(w)) < 1 ? "center"
                    : CGRectGetMidY(f) < CGRectGetMidY(w) ? "top" : "bottom";
    EXPECT_EQ(h + " " + v, c.where);
    // Whatever the alignment, the box must stay inside the safe area at top and bottom.
    EXPECT_GE(f.origin.y, window()->safeAreaInsets().top);
    EXPECT_LE(CGRectGetMaxY(f), w.size.height - window()->safeAreaInsets().bottom);
    toast->hide(false);
  }
}

TEST_F(H5XUIToastTest, TheIconSitsAboveOrBesideTheText) {
  // 64 bytes make 4 by 4 pixels of four bytes. The image is small on purpose: the icon's frame
  // must come from setImageSize.
  auto icon = UIImage::imageWithCGImage(CGImage::withPixels(4, 4, std::vector<uint8_t>(64, 255)));
  auto block = shown(false, "Text", [&](H5XUIToast& t) {
    t.setIconImage(icon);
    t.setImageSize({30, 20});
  });
  auto inlined = shown(false, "Text", [&](H5XUIToast& t) {
    t.setIconImage(icon);
    t.setImageSize({30, 20});
    t.setLayoutMode(H5XUIToast::kLayoutInline);
  });
  auto iconFrame = [](H5XUIToast& t) {
    // The icon is private to the toast, so it is found by its 30 by 20 size. If no subview
    // matches, the empty frame has origin 0 and the checks for 12 fail.
    for (const auto& v : t.subviews())
      if (v->frame().size.width == 30 && v->frame().size.height == 20) return v->frame();
    return CGRect{};
  };
  // Block: one column, icon on top; inline: one row, icon first.
  EXPECT_GT(block->frame().size.height, inlined->frame().size.height);
  EXPECT_LT(block->frame().size.width, inlined->frame().size.width);
  EXPECT_EQ(iconFrame(*block).origin.y, 12);
  EXPECT_EQ(iconFrame(*inlined).origin.x, 12);
}

TEST_F(H5XUIToastTest, ALaterShowKeepsTheToastForItsWholeTime) {
  auto toast = shown(false, "Hello");
  // The first timer is due at 2.0 and the second show, at 1.5, moves the end to 3.5. At 2.5 the
  // toast must still be up, at 3.6 it is hiding, and at 3.9 the fade is over and it has left its
  // superview.
  advance(1.5);
  toast->show(true);  // shown again: the first timer no longer hides it
  advance(1.0);
  EXPECT_TRUE(toast->isShowing());
  advance(1.1);
  EXPECT_FALSE(toast->isShowing());
  advance(0.3);
  EXPECT_FALSE(toast->superview());
}
