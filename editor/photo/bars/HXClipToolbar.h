#pragma once
// The bar under the picture while the clip tool is open: cancel, reset, rotate, aspect ratio
// and OK. Its controls are built once, when it first moves into a superview, from its width
// and the data source's answers then. In crop-only mode (the picker manager's option asks
// for a crop size) reset stays enabled. Delegate and data source are weak. Main thread only.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

class HXClipToolbarDelegate;
class HXEditToolbarDataSource;

class HXClipToolbar : public UIView {
 public:
  explicit HXClipToolbar(const CGRect& frame);

  bool enableReset() const { return enableReset_; }
  void setEnableReset(bool enable);
  bool selectAspectRatio() const { return selectAspectRatio_; }
  void setSelectAspectRatio(bool select);
  std::shared_ptr<HXClipToolbarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXClipToolbarDelegate>& d) { delegate_ = d; }
  std::shared_ptr<HXEditToolbarDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<HXEditToolbarDataSource>& d) { dataSource_ = d; }
  // The frame, in the toolbar's coordinates, of the button tapped last (the ratio menu's anchor).
  CGRect clickViewRect() const { return clickViewRect_; }
  std::shared_ptr<UIButton> resetButton() const { return resetButton_.lock(); }
  std::shared_ptr<UIButton> clampButton() const { return clampButton_.lock(); }
  UIColor oKButtonTitleColorNormal() const { return oKButtonTitleColorNormal_; }

  // The buttons' actions: remember the button's frame, then tell the delegate if it answers.
  void clippingCancel(UIButton& button);
  void clippingReset(UIButton& button);
  void clippingRotate(UIButton& button);
  void clippingClamp(UIButton& button);
  void clippingOk(UIButton& button);

  // The icons, white or (highlighted) the accent colour, at the screen's scale.
  std::shared_ptr<UIImage> createRotateCCWImageWithHighlighted(bool highlighted) const;
  std::shared_ptr<UIImage> createRotateCWImageWithHighlighted(bool highlighted) const;
  std::shared_ptr<UIImage> createResetImageWithHighlighted(bool highlighted) const;
  std::shared_ptr<UIImage> createClampImageWithHighlighted(bool highlighted) const;

 protected:
  void willMoveToSuperview(UIView* newSuperview) override;

 private:
  void customInit();
  std::shared_ptr<UIButton> addButton(const CGRect& frame, std::shared_ptr<UIImage> normal,
                                      std::shared_ptr<UIImage> highlighted, void (HXClipToolbar::*action)(UIButton&));
  void tapped(UIButton& button, std::optional<Done> (HXClipToolbarDelegate::*tell)(HXClipToolbar&));
  static bool isCropOnly();

  bool needInit_ = true;
  bool enableReset_ = false;
  bool selectAspectRatio_ = false;
  std::weak_ptr<HXClipToolbarDelegate> delegate_;
  std::weak_ptr<HXEditToolbarDataSource> dataSource_;
  std::shared_ptr<UIImage> resetImage_, resetImage_HL_;
  std::shared_ptr<UIImage> rotateCCWImage_, rotateCCWImage_HL_;
  std::shared_ptr<UIImage> clampCCWImage_, clampCCWImage_HL_;
  UIColor oKButtonTitleColorNormal_ = UIColor::colorWithRed(26 / 255.0, 178 / 255.0, 10 / 255.0, 1);
  std::weak_ptr<UIButton> resetButton_, clampButton_;
  CGRect clickViewRect_;
};
