#pragma once
// A row of the audio track bar: the item's title in white over the bar's own background,
// with no selection highlight (the row's image shows whether the item is on). Main thread only.
#include "platform/ui/UITableViewCell.h"

class HXAudioTrackCell : public UITableViewCell {
 public:
  // Styles its label once owned.
  static std::shared_ptr<HXAudioTrackCell> create(std::string reuseIdentifier);
  explicit HXAudioTrackCell(std::string reuseIdentifier)
      : UITableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}
};
