#pragma once
// The model of the app window's navigation menu: a header (title, badge dot) and its entries
// in order. A plain record; main thread only; shared by the plugin that fills it and the app
// window that shows it.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/widgets/VNQANavMenuItem.h"
#include "platform/runtime/NSObject.h"

class VNQANavMenuStore : public NSObject {
 public:
  std::string title;
  bool badge = false;

  const std::vector<std::shared_ptr<VNQANavMenuItem>>& menuItemArray() const { return items_; }
  void setMenuItemArray(std::vector<std::shared_ptr<VNQANavMenuItem>> items) { items_ = std::move(items); }

 private:
  std::vector<std::shared_ptr<VNQANavMenuItem>> items_;
};
