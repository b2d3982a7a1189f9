/*
 * Makes views and labels callable by selector name from page script. Small free functions adapt
 * the C++ members to one shape, with the receiver as first parameter, and the registration
 * function binds each to its selector. The types in their signatures supply the method encodings,
 * so the CGRect and CGPoint encodings in the header must be visible here. UIView is registered
 * before UILabel and QLRWebView, which name it as their superclass.
 */
#include "plugins/core/invocation/ZPInvocationUIClasses.h"

#include "platform/core/engine/QLRWebView.h"
#include "platform/runtime/NSArray.h"
#include "platform/runtime/ObjCClassBuilder.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace {
CGRect frame(UIView& view) { return view.frame(); }
void setFrame(UIView& view, CGRect rect) { view.setFrame(rect); }
CGPoint center(UIView& view) { return view.center(); }
void setCenter(UIView& view, CGPoint point) { view.setCenter(point); }
double alpha(UIView& view) { return view.alpha(); }
void setAlpha(UIView& view, double value) { view.setAlpha(value); }
bool isHidden(UIView& view) { return view.isHidden(); }
void setHidden(UIView& view, bool value) { view.setHidden(value); }
int64_t tag(UIView& view) { return view.tag(); }
void setTag(UIView& view, int64_t value) { view.setTag(value); }
// Nil and the view itself are ignored, so a page cannot make a view its own child.
void addSubview(UIView& view, std::shared_ptr<UIView> child) {
  if (child && child.get() != &view) view.addSubview(child);
}
// Copies the child pointers into a new array, so later changes to the view's children do not alter
// a list already handed out.
std::shared_ptr<NSArray> subviews(UIView& view) {
  NSArray::Items items(view.subviews().begin(), view.subviews().end());
  return NSArray::arrayWithItems(std::move(items));
}
std::shared_ptr<UIView> superview(UIView& view) { return view.superview(); }
std::string text(UILabel& label) { return label.text(); }
void setText(UILabel& label, std::string value) { label.setText(value); }
}  // namespace

void registerInvocationUIClasses(ClassTable& table) {
  // Classes another registration made keep their place in the hierarchy.
  ObjCClassBuilder<UIView>(table, "UIView", "UIResponder", table.contains("UIView"))
      .method("frame", &frame)
      .method("setFrame:", &setFrame)
      .method("center", &center)
      .method("setCenter:", &setCenter)
      .method("alpha", &alpha)
      .method("setAlpha:", &setAlpha)
      .method("isHidden", &isHidden)
      .method("setHidden:", &setHidden)
      .method("tag", &tag)
      .method("setTag:", &setTag)
      .method("addSubview:", &addSubview)
      .method("subviews", &subviews)
      .method("superview", &superview);
  ObjCClassBuilder<UILabel>(table, "UILabel", "UIView", table.contains("UILabel"))
      .method("text", &text)
      .method("setText:", &setText);
  // A page's own web view (currentWebview:) answers as the view it is.
  if (!table.contains("QLRWebView")) table.add<QLRWebView>("QLRWebView", "UIView");
}
