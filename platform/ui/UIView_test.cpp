/*
 * Checks the geometry, coordinate conversion, hit testing, subview order, layout timing and safe
 * area of UIView. Tests that need a window attach their views to the fixture's one, while pure
 * geometry and ordering run on loose views. Order is read back as a string of tags from back to
 * front, so "312" means that view 3 is rearmost. Layout tests drive the main queue by hand, since
 * a requested pass does not run at once.
 */
#include "platform/ui/UIView.h"

#include <gtest/gtest.h>

#include "platform/ui/UIKitFixture.h"

namespace {
class UIViewTest : public UIKitFixture {};

// Rotations bring in sine and cosine rounding, so points are compared with a tiny tolerance
// instead of exactly.
void expectPoint(CGPoint p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// Counts layout passes, which leave no other trace a test could read.
class CountingView : public UIView {
 public:
  using UIView::UIView;
  int layouts = 0;

 protected:
  void layoutSubviews() override { ++layouts; }
};
}  // namespace

TEST_F(UIViewTest, FrameFollowsCenterBoundsAndTransform) {
  auto v = std::make_shared<UIView>(CGRectMake(10, 20, 100, 50));
  expectPoint(v->center(), 60, 45);
  v->setTransform(CGAffineTransformMakeScale(2, 2));
  // The scale works about the centre (60, 45): a 200 by 100 box around it starts at 60 - 100 = -40
  // and 45 - 50 = -5. The bounds keep their unscaled size.
  EXPECT_EQ(v->frame(), CGRectMake(-40, -5, 200, 100));
  EXPECT_EQ(v->bounds().size, CGSizeMake(100, 50));
  v->setTransform(CGAffineTransformIdentity);
  v->setCenter({0, 0});
  EXPECT_EQ(v->frame(), CGRectMake(-50, -25, 100, 50));
}

TEST_F(UIViewTest, AQuarterTurnedViewTakesItsFramesSidesExchanged) {
  auto v = std::make_shared<UIView>(CGRectMake(0, 0, 100, 50));
  struct Case {
    double radians;
    CGSize bounds;
  } cases[] = {{M_PI / 2, {80, 120}}, {-M_PI / 2, {80, 120}}, {M_PI, {120, 80}}, {0.3, {120, 80}}};
  // The transform must be set before the frame, because the frame is read through it: at a quarter
  // turn a 120 by 80 frame needs bounds of 80 by 120. The centre is the frame's middle, (10 + 60,
  // 20 + 40), in each case.
  for (const auto& c : cases) {
    v->setTransform(CGAffineTransformMakeRotation(c.radians));
    v->setFrame(CGRectMake(10, 20, 120, 80));
    EXPECT_EQ(v->bounds().size, c.bounds) << c.radians << ": any other turn keeps the size";
    expectPoint(v->center(), 70, 60);
  }
}

TEST_F(UIViewTest, ConvertsAcrossTransformedAndScrolledViews) {
  auto outer = addView(CGRectMake(100, 100, 200, 200));
  // A scrolled view: its bounds origin is the content offset.
  auto scrolled = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
  scrolled->setBounds(CGRectMake(0, 50, 200, 200));
  outer->addSubview(scrolled);
  auto inner = std::make_shared<UIView>(CGRectMake(10, 60, 20, 20));
  scrolled->addSubview(inner);
  // Inner's y of 60 less the scroll offset of 50 gives 10 in outer, and outer's origin adds 100. A
  // null view stands for the window here.
  expectPoint(inner->convertPoint({0, 0}, nullptr), 110, 110);
  expectPoint(inner->convertPoint({0, 0}, outer.get()), 10, 10);
  expectPoint(outer->convertPoint({10, 10}, inner.get()), 0, 0);
  expectPoint(inner->convertPointFrom({110, 110}, nullptr), 0, 0);

  // Turn the outer view a quarter round about its centre (200, 200 in the window).
  outer->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
  // Outer's local (10, 10) is (-90, -90) from its centre; turned it is (90, -90).
  expectPoint(inner->convertPoint({0, 0}, nullptr), 290, 110);
  expectPoint(window()->convertPoint({290, 110}, inner.get()), 0, 0);
  // The far corner (20, 10) turns to (280, 130) in the window, so the converted rectangle spans
  // 280..290 by 110..130 and its sides are exchanged.
  auto r = inner->convertRect(CGRectMake(0, 0, 20, 10), nullptr);
  EXPECT_NEAR(r.origin.x, 280, 1e-9);
  EXPECT_NEAR(r.size.width, 10, 1e-9);
  EXPECT_NEAR(r.size.height, 20, 1e-9);
}

TEST_F(UIViewTest, HitTestingSkipsHiddenTransparentNonInteractiveAndOutside) {
  struct Case {
    const char* name;
    std::function<void(UIView&)> change;
    bool childHit;
  };
  // The two alpha cases bracket the limit below which a view stops taking touches: 0.005 is under
  // it, 0.02 over it.
  const Case cases[] = {
      {"plain", [](UIView&) {}, true},
      {"hidden", [](UIView& v) { v.setHidden(true); }, false},
      {"transparent", [](UIView& v) { v.setAlpha(0.005); }, false},
      {"faint but visible", [](UIView& v) { v.setAlpha(0.02); }, true},
      {"no interaction", [](UIView& v) { v.setUserInteractionEnabled(false); }, false},
  };
  for (const auto& c : cases) {
    auto parent = addView(CGRectMake(0, 0, 100, 100));
    auto child = std::make_shared<UIView>(CGRectMake(10, 10, 50, 50));
    parent->addSubview(child);
    c.change(*child);
    auto hit = window()->hitTest({20, 20});
    EXPECT_EQ(hit == child, c.childHit) << c.name;
    // A skipped child lets the touch through to the view behind it and does not swallow it.
    if (!c.childHit) {
      EXPECT_EQ(hit, parent) << c.name;
    }
    // Otherwise this parent would stay in the window behind the next case's views.
    parent->removeFromSuperview();
  }
  // A child sticking out of its parent is not hit outside the parent, clipping or not.
  auto parent = addView(CGRectMake(0, 0, 100, 100));
  auto child = std::make_shared<UIView>(CGRectMake(80, 80, 50, 50));
  parent->addSubview(child);
  EXPECT_EQ(window()->hitTest({90, 90}), child);
  // The point is inside the child's frame, 80..130, but outside the parent's, so the search never
  // gets down to the child.
  EXPECT_EQ(window()->hitTest({120, 120}), window());
  // Later subviews are in front.
  auto front = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  parent->addSubview(front);
  EXPECT_EQ(window()->hitTest({90, 90}), front);
  parent->sendSubviewToBack(front);
  EXPECT_EQ(window()->hitTest({90, 90}), child);
}

TEST_F(UIViewTest, SubviewOrderingOperations) {
  auto p = std::make_shared<UIView>();
  auto a = std::make_shared<UIView>(), b = std::make_shared<UIView>(), c = std::make_shared<UIView>();
  a->setTag(1), b->setTag(2), c->setTag(3);
  // Index 0 is the back, so c goes behind a and b.
  p->addSubview(a), p->addSubview(b), p->insertSubview(c, 0);
  auto order = [&] {
    std::string s;
    for (auto& v : p->subviews()) s += std::to_string(v->tag());
    return s;
  };
  EXPECT_EQ(order(), "312");
  p->bringSubviewToFront(c);
  EXPECT_EQ(order(), "123");
  p->insertSubviewBelow(c, a);
  EXPECT_EQ(order(), "312");
  p->insertSubviewAbove(c, b);
  EXPECT_EQ(order(), "123");
  p->exchangeSubviewAtIndex(0, 2);
  EXPECT_EQ(order(), "321");
  EXPECT_EQ(p->viewWithTag(2), b);
  // The rearmost view is c, which now sits under b; that makes it a grandchild of p for the checks
  // below.
  b->addSubview(p->subviews()[0]);  // moving a view takes it from its old parent
  EXPECT_EQ(order(), "21");
  EXPECT_TRUE(c->isDescendantOfView(p.get()));
  // Both calls would make a cycle in the tree, so they must leave the order untouched.
  p->addSubview(p);  // a view cannot hold itself
  c->addSubview(p);  // nor an ancestor
  EXPECT_EQ(order(), "21");
}

// Views taken away leave the others in their order, whatever comes next: a read, an insertion
// below the top, one on top, a move within the parent, a hit test.
TEST_F(UIViewTest, RemovalInAnyOrderKeepsTheOthersInOrder) {
  auto p = addView(CGRectMake(0, 0, 100, 100));
  std::vector<std::shared_ptr<UIView>> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back(std::make_shared<UIView>(CGRectMake(0, 0, 100, 100)));
    v.back()->setTag(i);
    p->addSubview(v.back());
  }
  auto order = [&] {
    std::string s;
    for (auto& child : p->subviews()) s += std::to_string(child->tag());
    return s;
  };
  v[0]->removeFromSuperview(), v[3]->removeFromSuperview(), v[7]->removeFromSuperview();
  EXPECT_EQ(order(), "12456");
  v[1]->removeFromSuperview(), v[5]->removeFromSuperview();
  // Views 2, 4 and 6 remain at this point. The hit test comes before the order is read again, so
  // it has to find the new top view straight after the removals.
  p->addSubview(v[0]);  // on top, the gaps still open
  EXPECT_EQ(window()->hitTest({50, 50}), v[0]);
  EXPECT_EQ(order(), "2460");
  v[4]->removeFromSuperview();
  // Indexes count only the views still present: with 2, 6, 0 left, index 1 falls between 2 and 6.
  p->insertSubview(v[3], 1);
  EXPECT_EQ(order(), "2360");
  v[2]->removeFromSuperview();
  // From 3, 6, 0 this gives 3, 7, 6, 0, and bringing 3 to the front then gives 7, 6, 0, 3.
  p->insertSubviewBelow(v[7], v[6]);
  p->bringSubviewToFront(v[3]);
  EXPECT_EQ(order(), "7603");
  v[6]->removeFromSuperview();
  // Swaps the ends of 7, 0, 3.
  p->exchangeSubviewAtIndex(0, 2);
  EXPECT_EQ(order(), "307");
  v[0]->removeFromSuperview();
  v[1]->addSubview(v[7]);  // another parent takes it
  EXPECT_EQ(order(), "3");
  v[3]->removeFromSuperview();
  EXPECT_EQ(order(), "");
  p->insertSubviewAbove(v[5], v[3]);  // no longer a subview: goes on top
  p->insertSubview(v[4], 0);
  EXPECT_EQ(order(), "45");
  EXPECT_EQ(window()->hitTest({50, 50}), v[5]);
}

TEST_F(UIViewTest, LayoutWaitsForTheNextTurnAndCoalesces) {
  auto v = std::make_shared<CountingView>(CGRectMake(0, 0, 10, 10));
  window()->addSubview(v);
  // Lets the layout caused by adding the view finish first, so the count below is a steady
  // baseline.
  runUntilIdle();
  const int before = v->layouts;
  v->setFrame(CGRectMake(0, 0, 20, 20));
  v->setNeedsLayout();
  EXPECT_EQ(v->layouts, before);
  runUntilIdle();
  // The resize and the explicit request share one pass.
  EXPECT_EQ(v->layouts, before + 1);
  v->setNeedsLayout();
  // Runs the pending layout at once; the second call finds nothing pending and must not lay out
  // again.
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, before + 2);
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, before + 2);
}

TEST_F(UIViewTest, LayerPropertiesAndSafeArea) {
  auto v = addView(CGRectMake(0, 0, 100, 100));
  v->layer()->setCornerRadius(8);
  // A negative width is stored as 0.
  v->layer()->setBorderWidth(-1);
  v->setClipsToBounds(true);
  EXPECT_EQ(v->layer()->cornerRadius(), 8);
  EXPECT_EQ(v->layer()->borderWidth(), 0);
  EXPECT_TRUE(v->layer()->masksToBounds());
  // The default phone has a notch: 47 on top, 34 at the bottom.
  EXPECT_EQ(v->safeAreaInsets().top, 47);
  // The view ends at y = 100, far above the bottom strip, so only the top inset overlaps it.
  EXPECT_EQ(v->safeAreaInsets().bottom, 0);
  EXPECT_EQ(window()->safeAreaInsets().bottom, 34);
}
