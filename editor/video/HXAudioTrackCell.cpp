/*
 * Styles the cell after construction, when a shared_ptr owns it; the empty view leaves nothing to
 * see as multiple-selection background.
 */
#include "editor/video/HXAudioTrackCell.h"

std::shared_ptr<HXAudioTrackCell> HXAudioTrackCell::create(std::string reuseIdentifier) {
  auto cell = std::make_shared<HXAudioTrackCell>(std::move(reuseIdentifier));
  cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
  cell->setBackgroundColor(UIColor::clearColor());
  cell->textLabel()->setTextColor(UIColor::whiteColor());
  cell->setMultipleSelectionBackgroundView(std::make_shared<UIView>());
  return cell;
}
