#pragma once
// The drop-down menu's list cell: its content view holds the row's view. Main thread only;
// owned by its collection view.
#include <memory>
#include <string>

#include "platform/ui/UICollectionViewCell.h"

class WCBaseCollectionViewCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  static std::string identifier() { return "WCBaseCollectionViewCell"; }
};
