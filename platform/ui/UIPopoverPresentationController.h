#pragma once
// Where a popover points: a source view and rect, or a bar button item. Owned by the
// presented controller; the source view is held weakly. Main thread only.
#include <memory>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"

class UIBarButtonItem;
class UIView;

class UIPopoverPresentationController : public NSObject {
 public:
  std::shared_ptr<UIView> sourceView() const { return sourceView_.lock(); }
  void setSourceView(const std::shared_ptr<UIView>& v) { sourceView_ = v; }
  CGRect sourceRect() const { return sourceRect_; }
  void setSourceRect(CGRect r) { sourceRect_ = r; }
  std::shared_ptr<UIBarButtonItem> barButtonItem() const { return barButtonItem_.lock(); }
  void setBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item) { barButtonItem_ = item; }
  uint64_t permittedArrowDirections() const { return arrows_; }
  void setPermittedArrowDirections(uint64_t a) { arrows_ = a; }

 private:
  std::weak_ptr<UIView> sourceView_;
  CGRect sourceRect_;
  std::weak_ptr<UIBarButtonItem> barButtonItem_;
  uint64_t arrows_ = 15;  // any direction
};
