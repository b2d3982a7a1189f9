/*
 * Runs the setters one after another on a single view, so each expectation also shows that the
 * parts set earlier were kept.
 */
#include "editor/photo/common/UIViewHXMEFrame.h"

#include <gtest/gtest.h>

#include "platform/ui/UIView.h"

namespace {

TEST(UIViewHXMEFrame, EachSetterReplacesOnlyItsComponent) {
  UIView view(CGRectMake(10, 20, 30, 40));
  setHxme_width(view, 50);
  EXPECT_EQ(view.frame(), CGRectMake(10, 20, 50, 40));
  setHxme_centerY(view, 100);
  // The width of 50 set from x 10 puts the centre at 10 + 25 = 35, which the vertical move leaves
  // alone.
  EXPECT_EQ(view.center(), CGPointMake(35, 100));
  setHxme_origin(view, {1, 2});
  setHxme_height(view, 8);
  EXPECT_EQ(view.frame(), CGRectMake(1, 2, 50, 8));
  setHxme_x(view, 3);
  setHxme_y(view, 4);
  setHxme_size(view, {5, 6});
  EXPECT_EQ(view.frame(), CGRectMake(3, 4, 5, 6));
  setHxme_centerX(view, 0);
  EXPECT_DOUBLE_EQ(hxme_centerX(view), 0);
  // A width of 5 centred on 0 starts at -2.5.
  EXPECT_DOUBLE_EQ(hxme_x(view), -2.5);
  EXPECT_EQ(hxme_size(view), CGSizeMake(5, 6));
  EXPECT_EQ(hxme_origin(view), CGPointMake(-2.5, 4));
  EXPECT_DOUBLE_EQ(hxme_width(view) + hxme_height(view) + hxme_y(view) + hxme_centerY(view), 5 + 6 + 4 + 7);
}

}  // namespace
