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

class UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;
  virtual std::optional<int64_t> numberOfSectionsInTableView(UITableView&) { return std::nullopt; }
  virtual int64_t numberOfRowsInSection(UITableView&, int64_t section) = 0;
  virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) = 0;
};

class UITableViewDelegate : public UIScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
  virtual std::optional<Done> willDisplayCell(UITableView&, UITableViewCell&, const NSIndexPath&) { return std::nullopt; }
  virtual std::optional<Done> didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
};
