#pragma once
// The table view's data source and delegate. The platform's selectors share their first
// keyword and argument types ("tableView:cellForRowAtIndexPath:", "tableView:heightForRow...")
// so the operations are named by their distinguishing keyword. Optional operations answer
// std::nullopt by default; the two row operations of the data source are required.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Done.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIScrollViewDelegate.h"

class UITableView;
class UITableViewCell;
class UIView;

enum class UITableViewCellEditingStyle : int64_t { None = 0, Delete = 1, Insert = 2 };

class UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;
  virtual std::optional<int64_t> numberOfSectionsInTableView(UITableView&) { return std::nullopt; }
  virtual int64_t numberOfRowsInSection(UITableView&, int64_t section) = 0;
  virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) = 0;
  // A row can be swiped to delete only when this answers true.
  virtual std::optional<bool> canEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
  // tableView:commitEditingStyle:forRowAtIndexPath: the user confirmed the edit of the row.
  virtual std::optional<Done> commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath&) {
    return std::nullopt;
  }
};

class UITableViewDelegate : public UIScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
  virtual std::optional<Done> willDisplayCell(UITableView&, UITableViewCell&, const NSIndexPath&) { return std::nullopt; }
  virtual std::optional<Done> didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
  // Section headers: none (height 0) unless the delegate gives a height and a view.
  virtual std::optional<double> heightForHeaderInSection(UITableView&, int64_t /*section*/) { return std::nullopt; }
  virtual std::optional<std::shared_ptr<UIView>> viewForHeaderInSection(UITableView&, int64_t /*section*/) {
    return std::nullopt;
  }
};
