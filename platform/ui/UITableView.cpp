/*
 * Shows a long list through a small set of cells. rebuildGeometry asks the data source and
 * delegate for counts and heights and stores the row tops, from which row rectangles, point lookup
 * and scrolling are worked out. layoutSubviews then keeps cells for the rows in view and recycles
 * the others. Several setters merely clear loaded_, which makes the next layout rebuild. Taps
 * select a row; a leftward swipe records swipedRow_ and shows a delete button, and its
 * confirmation is handed to the data source.
 */
#include "platform/ui/UITableView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UITapGestureRecognizer.h"

UITableView::UITableView(const CGRect& frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
  setBackgroundColor(style == UITableViewStyle::Grouped ? UIColor{0.95, 0.95, 0.97, 1} : UIColor::whiteColor());
}

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& d) {
  dataSource_ = d;
  loaded_ = false;
  setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
  tableDelegate_ = d;
  // The same object also serves as the scroll view's delegate, so both references must change
  // together.
  UIScrollView::setDelegate(d);
  loaded_ = false;
  setNeedsLayout();
}

void UITableView::setRowHeight(double h) {
  rowHeight_ = h;
  loaded_ = false;
  setNeedsLayout();
}

void UITableView::setSeparatorInset(const UIEdgeInsets& inset) {
  separatorInset_ = inset;
  // Cells already shown are updated here; later ones get the inset in layoutSubviews.
  for (auto& cell : cells_.cells()) cell->setSeparatorInset(inset);
}

void UITableView::registerClass(CellFactory factory, const std::string& identifier) {
  cells_.registerClass(std::move(factory), identifier);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  return cells_.dequeuePooled(identifier);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                                const NSIndexPath&) {
  return cells_.dequeue(identifier,
                        [&] { return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier); });
}

int64_t UITableView::numberOfRowsInSection(int64_t section) const {
  if (section < 0 || section >= int64_t(sections_.size())) return 0;
  // A section stores one entry more than it has rows, the last being its bottom edge, so an empty
  // section has one entry and gives 0.
  return int64_t(sections_[size_t(section)].size()) - 1;
}

bool UITableView::validPath(const NSIndexPath& p) const { return p.row >= 0 && p.row < numberOfRowsInSection(p.section); }

void UITableView::rebuildGeometry() {
  // Keeps the table alive if a data source or delegate call drops the last other reference to it.
  auto self = selfAs<UITableView>();
  sections_.clear();
  headerHeights_.clear();
  // The header views go too, since their sections may have changed; layOutHeaders asks for them
  // again.
  for (auto& [section, header] : headers_) header->removeFromSuperview();
  headers_.clear();
  auto source = dataSource();
  auto d = tableDelegate();
  double y = 0;
  if (source) {
    // A source that gives no section count has one section, and a negative count is taken as none.
    const int64_t count = std::max<int64_t>(0, source->numberOfSectionsInTableView(*this).value_or(1));
    for (int64_t s = 0; s < count; ++s) {
      const double header = std::max(0.0, d ? d->heightForHeaderInSection(*this, s).value_or(0) : 0);
      headerHeights_.push_back(header);
      y += header;
      std::vector<double> tops;
      const int64_t rows = std::max<int64_t>(0, source->numberOfRowsInSection(*this, s));
      for (int64_t r = 0; r < rows; ++r) {
        tops.push_back(y);
        double h = d ? d->heightForRowAtIndexPath(*this, {s, r}).value_or(rowHeight_) : rowHeight_;
        // Negative heights count as zero, which keeps the tops in ascending order as the binary
        // search in indexPathForRowAtPoint needs.
        y += std::max(0.0, h);
      }
      // The closing entry is the section's bottom. A first section with a header of 20 and two
      // rows of 44 stores 20, 64, 108.
      tops.push_back(y);
      sections_.push_back(std::move(tops));
    }
  }
  if (footer_) {
    // The footer follows the last row and keeps its own height; its width is taken from the table.
    footer_->setFrame(CGRectMake(0, y, bounds().size.width, footer_->frame().size.height));
    y += footer_->frame().size.height;
  }
  setContentSize({bounds().size.width, y});
  loaded_ = true;
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> footer) {
  VEXO_DCHECK_MAIN_THREAD();
  if (footer == footer_) return;
  if (footer_) footer_->removeFromSuperview();
  footer_ = std::move(footer);
  if (footer_) addSubview(footer_);
  loaded_ = false;
  setNeedsLayout();
}

void UITableView::reloadData() {
  VEXO_DCHECK_MAIN_THREAD();
  hideDeleteConfirmation();
  // The old cells go before the geometry is rebuilt, because their paths may name other rows in
  // the new data.
  cells_.recycleAll();
  selected_.reset();  // a reload forgets the selection, as on the platform
  loaded_ = false;
  rebuildGeometry();
  setNeedsLayout();
  layoutIfNeeded();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
  VEXO_DCHECK_MAIN_THREAD();
  for (const auto& p : paths) cells_.recycle(p);
  // This sets loaded_, so the layout below does not recycle everything: the named rows are asked
  // for again, while other rows still in view keep their cells and get new frames.
  rebuildGeometry();
  setNeedsLayout();
  layoutIfNeeded();
}

// The data source must already report the new counts when this is called, because rebuildGeometry
// asks for them again here.
void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation) {
  VEXO_DCHECK_MAIN_THREAD();
  // Collected while the old paths still name these cells, before the rest are recycled and the
  // rows renumbered.
  std::vector<std::shared_ptr<UITableViewCell>> leaving;
  for (const auto& p : paths)
    if (auto cell = cells_.take(p)) leaving.push_back(cell);
  if (selected_) {  // the selection follows its row, or goes with it
    int64_t above = 0;
    bool gone = false;
    // Deleting rows 1 and 3 moves a selection on row 5 to row 3. The count is by entry, so the
    // paths are expected to be distinct.
    for (const auto& p : paths) {
      if (p.section != selected_->section) continue;
      if (p.row == selected_->row) gone = true;
      if (p.row < selected_->row) ++above;
    }
    if (gone) selected_.reset();
    else selected_->row -= above;
  }
  // The other rows are asked again at their new places.
  cells_.recycleAll();
  rebuildGeometry();
  setNeedsLayout();
  layoutIfNeeded();
  for (const auto& cell : leaving) {
    if (animation != UITableViewRowAnimation::Fade) {
      cell->removeFromSuperview();
      continue;
    }
    // The blocks hold the cell, which keeps it alive until the fade ends and it leaves the table.
    UIView::animateWithDuration(0.3, [cell] { cell->setAlpha(0); }, [cell](bool) {
      cell->removeFromSuperview();
    });
  }
}

CGRect UITableView::rectForHeaderInSection(int64_t section) const {
  if (section < 0 || section >= int64_t(sections_.size())) return CGRectZero;
  // front() exists even for an empty section, thanks to the closing entry, and the header sits
  // directly above it.
  const double height = headerHeights_[size_t(section)], top = sections_[size_t(section)].front() - height;
  return CGRectMake(0, top, bounds().size.width, height);
}

std::shared_ptr<UIView> UITableView::headerViewForSection(int64_t section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

void UITableView::layOutHeaders(double top, double bottom) {
  auto d = tableDelegate();
  for (int64_t s = 0; s < int64_t(sections_.size()); ++s) {
    const CGRect rect = rectForHeaderInSection(s);
    const bool onScreen = rect.size.height > 0 && CGRectGetMaxY(rect) > top && rect.origin.y < bottom;
    auto shown = headers_.find(s);
    if (!onScreen) {
      // Removed from the screen before the erase, which invalidates the iterator.
      if (shown != headers_.end()) shown->second->removeFromSuperview(), headers_.erase(shown);
      continue;
    }
    if (shown == headers_.end()) {
      auto view = d ? d->viewForHeaderInSection(*this, s).value_or(nullptr) : nullptr;
      // Without a view the header's height still stays reserved as a gap.
      if (!view) continue;
      shown = headers_.emplace(s, view).first;
      addSubview(view);
    }
    shown->second->setFrame(rect);
  }
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& p) const {
  if (!validPath(p)) return CGRectZero;
  const auto& tops = sections_[size_t(p.section)];
  return CGRectMake(0, tops[size_t(p.row)], bounds().size.width, tops[size_t(p.row) + 1] - tops[size_t(p.row)]);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
  for (size_t s = 0; s < sections_.size(); ++s) {
    const auto& tops = sections_[s];
    if (tops.size() < 2 || point.y < tops.front() || point.y >= tops.back()) continue;
    // Finds the first top beyond the point; the row is the one before it. With tops 20, 64, 108, a
    // y of 70 finds index 2 and gives row 1, as does 64 exactly. Points in a header or the footer
    // match no section.
    auto it = std::upper_bound(tops.begin(), tops.end(), point.y);
    return NSIndexPath{int64_t(s), int64_t(it - tops.begin()) - 1};
  }
  return std::nullopt;
}

void UITableView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  auto self = selfAs<UITableView>();
  if (!loaded_) {
    // Cells of the old geometry go first, so that none is kept for a path that now means another
    // row.
    cells_.recycleAll();
    rebuildGeometry();
  }
  if (footer_) {
    auto frame = footer_->frame();
    frame.size.width = bounds().size.width;
    footer_->setFrame(frame);
  }
  const double top = contentOffset().y, bottom = top + bounds().size.height;
  std::vector<NSIndexPath> wanted;
  for (size_t s = 0; s < sections_.size(); ++s) {
    const auto& tops = sections_[s];
    // Stops before the closing entry, which is no row. A row that merely touches an edge of the
    // visible band is left out.
    for (size_t r = 0; r + 1 < tops.size(); ++r)
      if (tops[r + 1] > top && tops[r] < bottom) wanted.push_back({int64_t(s), int64_t(r)});
  }
  // Comes before new cells are requested, so that a cell scrolled out of view can be reused for a
  // row coming in.
  cells_.recycleAllBut(wanted);
  auto source = dataSource();
  auto d = tableDelegate();
  for (const auto& p : wanted) {
    auto cell = cells_.cellAt(p);
    if (!cell) {
      cell = source ? source->cellForRowAtIndexPath(*this, p) : nullptr;
      // A row without a cell stays blank and is asked for again at the next layout.
      if (!cell) continue;
      cells_.show(p, cell);
      // A reused cell may carry another row's state, so selection and inset are set afresh.
      cell->setSelected(selected_ && *selected_ == p);
      cell->setSeparatorInset(separatorInset_);
      cell->setFrame(rectForRowAtIndexPath(p));
      // Index 0 puts the cell behind the headers, the footer and the delete button.
      insertSubview(cell, 0);
      if (d) d->willDisplayCell(*this, *cell, p);
    }
    // Moves kept cells to their current place, and for new ones overrides a frame set during
    // willDisplayCell.
    cell->setFrame(rectForRowAtIndexPath(p));
  }
  layOutHeaders(top, bottom);
}

void UITableView::didMoveToSuperview() {
  UIScrollView::didMoveToSuperview();
  // A move to another superview must not add a second pair of recognizers. They are made here and
  // not in the constructor, where no shared owner exists yet to take a weak reference from.
  if (selectTap_) return;
  // Rows are selected by a tap that leaves the cells their own touches.
  std::weak_ptr<UITableView> weak = weakAs<UITableView>();
  selectTap_ = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->tapped(r.locationInView(self.get()));
  });
  selectTap_->setCancelsTouchesInView(false);
  addGestureRecognizer(selectTap_);
  swipe_ = UIGestureRecognizer::initWithTarget<UIPanGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->swiped(static_cast<UIPanGestureRecognizer&>(r));
  });
  addGestureRecognizer(swipe_);
}

std::optional<NSIndexPath> UITableView::swipedRow(UIGestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer);
  auto source = dataSource();
  if (!pan || !source) return std::nullopt;
  const CGPoint moved = pan->translationInView(this), at = pan->locationInView(this);
  // The drag must go left and more sideways than up or down: (-20, 5) counts as a swipe, (-5, 20)
  // is left to scrolling.
  if (moved.x >= 0 || std::abs(moved.x) <= std::abs(moved.y)) return std::nullopt;
  auto path = indexPathForRowAtPoint({at.x - moved.x, at.y - moved.y});  // where the finger went down
  if (!path || !source->canEditRowAtIndexPath(*this, *path).value_or(false)) return std::nullopt;
  return path;
}

bool UITableView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  if (&recognizer == swipe_.get()) return swipedRow(recognizer).has_value();
  // Scrolling gives way whenever the drag qualifies as a row swipe, so one drag cannot do both.
  if (&recognizer == panGestureRecognizer().get() && swipedRow(recognizer)) return false;
  return UIScrollView::gestureRecognizerShouldBegin(recognizer);
}

void UITableView::swiped(UIPanGestureRecognizer& pan) {
  if (pan.state() == UIGestureRecognizerState::Began) {
    // Must come before the assignment below, as hiding also clears swipedRow_.
    hideDeleteConfirmation();
    swipedRow_ = swipedRow(pan);
  }
  if (pan.state() != UIGestureRecognizerState::Ended || !swipedRow_) return;
  // A swipe that ends less than 30 to the left is dropped, as is one whose row vanished during the
  // drag.
  if (pan.translationInView(this).x > -30 || !validPath(*swipedRow_)) return swipedRow_.reset();
  if (!deleteButton_) {
    deleteButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    deleteButton_->setTitle("Delete", UIControlStateNormal);
    deleteButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    deleteButton_->setBackgroundColor(UIColor{1, 0.231, 0.188, 1});
    std::weak_ptr<UITableView> weak = weakAs<UITableView>();
    // On the next turn: the table's own tap on the same touch must still see the button.
    deleteButton_->addTarget(nullptr, [weak](UIControl&) {
      DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->confirmDelete();
      });
    }, UIControlEventTouchUpInside);
  }
  const CGRect row = rectForRowAtIndexPath(*swipedRow_);
  // The button covers the row's right end: in a row 375 wide it starts at 301.
  deleteButton_->setFrame(CGRectMake(CGRectGetMaxX(row) - 74, row.origin.y, 74, row.size.height));
  addSubview(deleteButton_);
}

void UITableView::hideDeleteConfirmation() {
  if (deleteButton_) deleteButton_->removeFromSuperview();
  swipedRow_.reset();
}

void UITableView::confirmDelete() {
  // Copied first, because hiding the button clears swipedRow_.
  auto path = swipedRow_;
  hideDeleteConfirmation();
  auto source = dataSource();
  // Checked again, since this runs a turn after the tap and the rows may have changed meanwhile.
  if (path && source && validPath(*path)) source->commitEditingStyle(*this, UITableViewCellEditingStyle::Delete, *path);
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() { return cells_.cells(); }

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() { return cells_.paths(); }

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& path) { return cells_.cellAt(path); }

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) const { return cells_.pathOf(cell); }

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& path, UITableViewScrollPosition position, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  // Row positions may be out of date before the next layout, so they are worked out now.
  if (!loaded_) rebuildGeometry();
  if (!validPath(path)) return;
  auto rect = rectForRowAtIndexPath(path);
  const double h = bounds().size.height;
  double y = contentOffset().y;
  switch (position) {
    case UITableViewScrollPosition::Top: y = rect.origin.y; break;
    case UITableViewScrollPosition::Middle: y = CGRectGetMidY(rect) - h / 2; break;
    case UITableViewScrollPosition::Bottom: y = CGRectGetMaxY(rect) - h; break;
    case UITableViewScrollPosition::None: return scrollRectToVisible(rect, animated);
  }
  // Rows near the end cannot reach the top: with a largest offset of 600, a row at 900 asked for
  // at Top leaves the offset at 600.
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset({contentOffset().x, y}, animated);
}

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> path, bool animated, UITableViewScrollPosition position) {
  VEXO_DCHECK_MAIN_THREAD();
  if (selected_) {
    if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false);
  }
  // An empty or invalid path just clears the selection. The delegate is not told here; tapped does
  // that for the user's taps.
  selected_ = path && validPath(*path) ? path : std::nullopt;
  if (!selected_) return;
  // A row out of view has no cell to mark; layoutSubviews marks it from selected_ when it appears.
  if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(true);
  if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(*selected_, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& path, bool) {
  if (selected_ != path) return;
  if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(false);
  selected_.reset();
}

void UITableView::tapped(CGPoint point) {
  if (swipedRow_) {  // a tap while the delete button shows only hides it (or is the button's own)
    // The button is a subview, so its frame and the point share the table's coordinates. A tap
    // inside it must leave swipedRow_ set for confirmDelete, which runs later.
    if (!deleteButton_ || !CGRectContainsPoint(deleteButton_->frame(), point)) hideDeleteConfirmation();
    return;
  }
  auto path = indexPathForRowAtPoint(point);
  if (!path) return;
  auto self = selfAs<UITableView>();
  // Selected before the delegate hears of it, so a delegate that deselects the row in its callback
  // has the last word.
  selectRowAtIndexPath(path, false, UITableViewScrollPosition::None);
  if (auto d = tableDelegate()) d->didSelectRowAtIndexPath(*this, *path);
}
