/*
 * Finishes a page after construction and ties its scroll observation to the cell's lifetime.
 */
#include "plugins/media/picker/VNQMAssetPreviewCell.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIColor.h"

VNQMAssetPreviewCell::~VNQMAssetPreviewCell() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void VNQMAssetPreviewCell::setUp() {
  setBackgroundColor(UIColor::blackColor());
  configSubviews();
  std::weak_ptr<VNQMAssetPreviewCell> weak = weakAs<VNQMAssetPreviewCell>();
  // Registered after `configSubviews`, so a scroll handler finds its parts built. The block holds
  // the cell weakly: a strong hold would keep the destructor, and with it the removal, from
  // running.
  NSNotificationCenter::defaultCenter().addObserver(this, kPhotoPreviewCollectionViewDidScroll,
                                                    [weak](const NSNotification&) {
                                                      if (auto self = weak.lock()) self->photoPreviewCollectionViewDidScroll();
                                                    });
}
