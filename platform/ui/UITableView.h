#pragma once
// A vertical list of rows in sections, each section after its header (the delegate's view
// and height; none by default; headers scroll with the rows). Only the rows on screen have
// cells: as the table scrolls, cells that leave go to a reuse pool by identifier and the data
// source is asked for the rows that arrive (dequeue hands pooled cells back). Tapping a row
// selects it. Rows can be reloaded or deleted one by one. A row the data source lets edit can
// be swiped left by 30 points or more: a "Delete" button shows at its right end, and a tap on
// it commits the delete to the data source (any other tap hides it). Holds its data source
// and delegate weakly. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIButton.h"
#include "platform/ui/UICellReuse.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITableViewDataSource.h"

enum class UITableViewStyle : int64_t { Plain = 0, Grouped = 1 };
enum class UITableViewScrollPosition : int64_t { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class UITableViewRowAnimation : int64_t { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6,
                                              Automatic = 100 };

class UITableView : public UIScrollView {
 public:
  UITableView(const CGRect& frame = CGRectZero, UITableViewStyle style = UITableViewStyle::Plain);

  std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UITableViewDataSource>& d);
  std::shared_ptr<UITableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
  // Also the scroll view's delegate, as on the platform.
  void setDelegate(const std::shared_ptr<UITableViewDelegate>& d);
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  UITableViewStyle style() const { return style_; }
  // The separator inset of every row's cell (left 15 by default, as the text).
  const UIEdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const UIEdgeInsets& inset);
  // A view below the last row, as wide as the table, at its own height. Separators belong
  // to the cells here, so an empty footer (the platform's way to end them) only ends the rows.
  std::shared_ptr<UIView> tableFooterView() const { return footer_; }
  void setTableFooterView(std::shared_ptr<UIView> footer);

  using CellFactory = UICellReuse<UITableViewCell>::CellFactory;
  // registerClass:forCellReuseIdentifier:, the class given as a factory.
  void registerClass(CellFactory factory, const std::string& identifier);
  // A pooled cell, or null.
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // A pooled cell, else a new one from the registered factory (a default cell without one).
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const NSIndexPath& indexPath);

  void reloadData();
  // Asks the data source again for these rows (heights included); every animation reloads at once.
  void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
  // The data source has dropped these rows: the rows after them move up at once, and the
  // deleted rows' cells fade out over 0.3 s with Fade (go at once with None and the others).
  void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
  CGRect rectForHeaderInSection(int64_t section) const;
  // The header view on screen for the section, or null.
  std::shared_ptr<UIView> headerViewForSection(int64_t section) const;
  int64_t numberOfSections() const { return int64_t(sections_.size()); }
  int64_t numberOfRowsInSection(int64_t section) const;
  std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
  std::vector<NSIndexPath> indexPathsForVisibleRows();
  // The cell on screen for the row, or null.
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& path);
  std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell) const;
  std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
  CGRect rectForRowAtIndexPath(const NSIndexPath& path) const;
  void scrollToRowAtIndexPath(const NSIndexPath& path, UITableViewScrollPosition position, bool animated);
  std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(std::optional<NSIndexPath> path, bool animated, UITableViewScrollPosition position);
  void deselectRowAtIndexPath(const NSIndexPath& path, bool animated);

 protected:
  void layoutSubviews() override;
  void didMoveToSuperview() override;
  // A leftward swipe on an editable row goes to the swipe, not to scrolling.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

 private:
  bool validPath(const NSIndexPath& p) const;
  void rebuildGeometry();
  void layOutHeaders(double top, double bottom);
  void tapped(CGPoint point);
  std::optional<NSIndexPath> swipedRow(UIGestureRecognizer& recognizer);
  void swiped(UIPanGestureRecognizer& pan);
  void hideDeleteConfirmation();
  void confirmDelete();

  UITableViewStyle style_;
  double rowHeight_ = 44;
  UIEdgeInsets separatorInset_{0, 15, 0, 0};
  std::weak_ptr<UITableViewDataSource> dataSource_;
  std::weak_ptr<UITableViewDelegate> tableDelegate_;
  UICellReuse<UITableViewCell> cells_;
  // Per section, the top of each row and the end of the section (content coordinates).
  std::vector<std::vector<double>> sections_;
  std::vector<double> headerHeights_;  // per section, just above its first row's top
  std::map<int64_t, std::shared_ptr<UIView>> headers_;  // on screen, by section
  bool loaded_ = false;
  std::optional<NSIndexPath> selected_;
  std::shared_ptr<UITapGestureRecognizer> selectTap_;
  std::shared_ptr<UIView> footer_;
  std::shared_ptr<UIPanGestureRecognizer> swipe_;
  std::shared_ptr<UIButton> deleteButton_;  // shown on the swiped row
  std::optional<NSIndexPath> swipedRow_;
};
