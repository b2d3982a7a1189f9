/*
 * Draws columns of rows and turns them by drag and tap. Row counts are read from the data source
 * on reload into rows_, which runs parallel to selected_; both are indexed by component. Drags and
 * taps end in choose(), which changes the selection and tells the delegate, while selectRow()
 * changes it silently. Titles, widths and heights are not stored but asked of the delegate when
 * needed.
 */
#include "platform/ui/UIPickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/graphics/CGContext.h"

UIPickerView::UIPickerView() : UIPickerView(CGRectMake(0, 0, 320, 216)) {}

UIPickerView::UIPickerView(const CGRect& frame) : UIView(frame) { setClipsToBounds(true); }

void UIPickerView::setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d) {
  dataSource_ = d;
  reloadAllComponents();
}

void UIPickerView::setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d) {
  delegate_ = d;
  setNeedsDisplay();
}

// Waits until the view joins a hierarchy because the handlers need a weak reference to it, and
// none can be had while the constructor runs.
void UIPickerView::didMoveToSuperview() { ensureRecognizers(); }

// Runs its body once: a second pair of recognizers would handle each gesture twice. The handlers
// hold the view weakly because the view owns the recognizers, and a strong capture would form a
// cycle.
void UIPickerView::ensureRecognizers() {
  if (pan_) return;
  std::weak_ptr<UIPickerView> weak = weakAs<UIPickerView>();
  pan_ = UIGestureRecognizer::initWithTarget<UIPanGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(static_cast<UIPanGestureRecognizer&>(r));
  });
  tap_ = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleTap(static_cast<UITapGestureRecognizer&>(r));
  });
  addGestureRecognizer(pan_);
  addGestureRecognizer(tap_);
}

int64_t UIPickerView::numberOfRowsInComponent(int64_t c) const {
  return c >= 0 && c < int64_t(rows_.size()) ? rows_[size_t(c)] : 0;
}

int64_t UIPickerView::selectedRowInComponent(int64_t c) const {
  if (c < 0 || c >= int64_t(rows_.size()) || rows_[size_t(c)] == 0) return -1;
  return selected_[size_t(c)];
}

void UIPickerView::selectRow(int64_t row, int64_t component, bool) {
  VEXO_DCHECK_MAIN_THREAD();
  if (component < 0 || component >= int64_t(rows_.size()) || rows_[size_t(component)] == 0) return;
  selected_[size_t(component)] = std::clamp<int64_t>(row, 0, rows_[size_t(component)] - 1);
  setNeedsDisplay();
}

// Counts go back to zero and are asked for again, but resize() keeps the selections of components
// that remain. With the data source gone there are no components. `self` keeps the view alive
// should a callback drop its last owner.
void UIPickerView::reloadAllComponents() {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<UIPickerView>();
  auto d = dataSource();
  const int64_t n = d ? std::max<int64_t>(0, d->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(size_t(n), 0);
  selected_.resize(size_t(n), 0);
  for (int64_t c = 0; c < n; ++c) reloadComponent(c);
}

void UIPickerView::reloadComponent(int64_t c) {
  auto d = dataSource();
  if (!d || c < 0 || c >= int64_t(rows_.size())) return;
  auto self = selfAs<UIPickerView>();
  rows_[size_t(c)] = std::max<int64_t>(0, d->numberOfRowsInComponent(*this, c));
  // Selected row 7 becomes 4 when the count falls to 5. An empty component stores 0, since
  // clamping to an upper bound of -1 is not allowed; selectedRowInComponent() still reports -1 for
  // it.
  selected_[size_t(c)] = rows_[size_t(c)] ? std::clamp<int64_t>(selected_[size_t(c)], 0, rows_[size_t(c)] - 1) : 0;
  setNeedsDisplay();
}

double UIPickerView::rowHeight(int64_t c) const {
  auto d = delegate_.lock();
  auto self = const_cast<UIPickerView*>(this);
  return d ? d->rowHeightForComponent(*self, c).value_or(32) : 32;
}

// Widths given by the delegate are kept, and the others, marked -1 in the first pass, share what
// is left equally. In a 320 wide view with one width of 100 and two unset, each unset one gets
// (320 - 100) / 2 = 110.
std::vector<double> UIPickerView::componentWidths() const {
  std::vector<double> widths;
  auto d = delegate_.lock();
  auto self = const_cast<UIPickerView*>(this);
  double fixed = 0;
  int flexible = 0;
  for (int64_t c = 0; c < numberOfComponents(); ++c) {
    auto w = d ? d->widthForComponent(*self, c) : std::nullopt;
    widths.push_back(w.value_or(-1));
    if (w) fixed += *w;
    else ++flexible;
  }
  const double share = flexible ? std::max(0.0, bounds().size.width - fixed) / flexible : 0;
  for (auto& w : widths)
    if (w < 0) w = share;
  return widths;
}

// Points left of the view count as the first component and points past the last as the last one;
// -1 means there are no components. With widths 100, 110, 110, x = 150 gives component 1.
int64_t UIPickerView::componentAtX(double x) const {
  double left = 0;
  auto widths = componentWidths();
  for (size_t c = 0; c < widths.size(); ++c) {
    if (x < left + widths[c]) return int64_t(c);
    left += widths[c];
  }
  return widths.empty() ? -1 : int64_t(widths.size()) - 1;
}

std::string UIPickerView::titleFor(int64_t row, int64_t component) {
  auto d = delegate();
  auto title = d ? d->titleForRow(*this, row, component) : std::nullopt;
  return title.value_or("?");
}

// Common end of drags and taps. Choosing the row already selected does nothing, so the delegate
// hears only of real changes, and it is called after the selection is stored so that it can read
// the new one.
void UIPickerView::choose(int64_t component, int64_t row) {
  if (component < 0 || component >= numberOfComponents() || rows_[size_t(component)] == 0) return;
  row = std::clamp<int64_t>(row, 0, rows_[size_t(component)] - 1);
  if (row == selected_[size_t(component)]) return;
  selected_[size_t(component)] = row;
  setNeedsDisplay();
  auto self = selfAs<UIPickerView>();
  if (auto d = delegate()) d->didSelectRow(*this, row, component);
}

void UIPickerView::handlePan(UIPanGestureRecognizer& pan) {
  switch (pan.state()) {
    case UIGestureRecognizerState::Began:
      dragComponent_ = componentAtX(pan.locationInView(this).x);
      // The row is remembered here because the translation seen at the end is counted from the
      // start of the drag.
      dragStartRow_ = selectedRowInComponent(dragComponent_);
      break;
    case UIGestureRecognizerState::Ended: {
      if (dragComponent_ < 0) break;
      // Dragging up brings later rows into the middle, one per row height.
      const double dy = pan.translationInView(this).y;
      // With rows 32 high, a drag of -70 rounds to -2 and so selects two rows later. The column
      // does not follow the finger meanwhile, as Changed is not handled.
      choose(dragComponent_, dragStartRow_ - int64_t(std::lround(dy / rowHeight(dragComponent_))));
      dragComponent_ = -1;
      break;
    }
    default: break;
  }
}

void UIPickerView::handleTap(UITapGestureRecognizer& tap) {
  auto p = tap.locationInView(this);
  const int64_t c = componentAtX(p.x);
  if (c < 0) return;
  // Counted from the middle, where the selected row sits: in a 216 high view with 32 high rows, a
  // tap at y = 145 is 37 below, which rounds to one row on.
  const double offset = p.y - bounds().size.height / 2;
  choose(c, selectedRowInComponent(c) + int64_t(std::lround(offset / rowHeight(c))));
}

void UIPickerView::drawRect(CGContext& ctx, CGRect) {
  auto b = bounds();
  auto widths = componentWidths();
  shownTitles_.clear();
  double left = 0;
  for (int64_t c = 0; c < numberOfComponents(); ++c) {
    const double h = rowHeight(c), mid = b.size.height / 2;
    ctx.fillRect(CGRectMake(left, mid - h / 2, widths[size_t(c)], h), {0.93, 0.93, 0.94, 1});
    const int64_t sel = selectedRowInComponent(c);
    // Rows needed on each side to fill the view: 108 / 32 rounds up to 4, so long columns ask for
    // few titles.
    const int64_t reach = int64_t(std::ceil(mid / h));
    // An empty component has sel = -1 and skips the loop, leaving just its band.
    for (int64_t r = std::max<int64_t>(0, sel - reach); sel >= 0 && r < rows_[size_t(c)] && r <= sel + reach; ++r) {
      TextStyle style;
      style.pointSize = r == sel ? 21 : 18;
      style.alignment = 1;
      style.color = r == sel ? CGColor{0, 0, 0, 1} : CGColor{0.6, 0.6, 0.6, 1};
      const double y = mid - h / 2 + double(r - sel) * h;
      auto title = titleFor(r, c);
      ctx.drawText(title, CGRectMake(left, y + (h - style.pointSize * 1.2) / 2, widths[size_t(c)], h), style);
      // Accessibility reports one title for each component with rows, as last drawn.
      if (r == sel) shownTitles_.push_back(title);
    }
    left += widths[size_t(c)];
  }
}
