#pragma once
// A coach-mark overlay: the parent view dimmed but for one clear area per step, an arrow
// pointing at it from the side nearer the middle and a short text; a tap moves to the next
// step, and after the last the overlay fades out (0.25 s) and removes itself. Main thread
// only; the parent view holds the overlay while it shows, the overlay points back weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"

class UIImage;
class UIImageView;
class UILabel;

class HXTipsGuideView : public UIView {
 public:
  // The overlay's own set-up needs it owned.
  static std::shared_ptr<HXTipsGuideView> create();

  void setDidShowTips(std::function<void(int64_t index)> handler) { didShowTips_ = std::move(handler); }
  void setCompletion(std::function<void()> handler) { completion_ = std::move(handler); }
  int64_t index() const { return index_; }
  int64_t count() const { return count_; }
  const std::string& tipsStr() const { return tipsStr_; }
  CGRect maskRect() const { return maskRect_; }

  // One step per area with a text (the shorter list counts); shows when there is a step.
  void showInView(const std::shared_ptr<UIView>& view, const std::vector<CGRect>& maskRects,
                  const std::vector<std::string>& tips);
  void showInView(const std::shared_ptr<UIView>& view, const std::vector<std::shared_ptr<UIView>>& maskViews,
                  const std::vector<std::string>& tips);
  void show();
  void next();
  void dismiss();

  void layoutSubviews() override;
  void touchesEnded(const UITouchList& touches) override;

  std::shared_ptr<UIImageView> TEST_arrowView() const { return arrowView_; }
  std::shared_ptr<UILabel> TEST_tipsLabel() const { return tipsLabel_; }
  // The arrow picture chosen for the current step ("left_top", "right_top", "left_down" or
  // "right_down").
  const std::string& TEST_arrowName() const { return arrowName_; }

  HXTipsGuideView();

 private:
  void setUp();

  std::function<void(int64_t)> didShowTips_;
  std::function<void()> completion_;
  std::weak_ptr<UIView> parentView_;
  std::shared_ptr<UIImageView> btnMaskView_;
  std::shared_ptr<UIImageView> arrowView_;
  std::shared_ptr<UILabel> tipsLabel_;
  std::shared_ptr<UIView> topMaskView_, bottomMaskView_, leftMaskView_, rightMaskView_;
  int64_t index_ = 0;
  int64_t count_ = 0;
  std::vector<CGRect> rectsArr_;
  std::vector<std::string> tipsArr_;
  std::string tipsStr_;
  CGRect maskRect_;
  std::string arrowName_ = "right_down";
};

// The media-editing bundle's image: "N@2x", then "N", in the directory, then once more
// without it; null when none exists.
std::shared_ptr<UIImage> HX_tipGuideViewBundleImageNamed(const std::string& name, const std::string& directory = {});
// The image's shape filled with the colour.
std::shared_ptr<UIImage> HX_tipGuideViewMaskImage(const UIImage& image, const UIColor& color);
