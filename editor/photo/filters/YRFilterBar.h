#pragma once
// The horizontal strip of filter thumbnails: one cell per effect type, the thumbnails asked
// of the data source in turn on the bar's serial queue and the titles on the main thread;
// a tap selects an effect, centres it and tells the delegate. Main thread only (but the
// data source's thumbnail call); owned by its superview, the delegate and data source weak.
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/photo/filters/HXFilterEffectType.h"
#include "platform/ui/UICollectionView.h"

class DispatchQueue;
class YRFilterBarDataSource;
class YRFilterBarDelegate;
struct YRFilterModel;

class YRFilterBar : public UIView, public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  // initWithFrame:defalutEffectType:dataSource: (`types` are the effect types, in order; the
  // data-source object is set with setDataSource).
  static std::shared_ptr<YRFilterBar> initWithFrame(const CGRect& frame, HXFilterEffectType defalutEffectType,
                                                    const std::vector<int64_t>& types);
  YRFilterBar(const CGRect& frame, HXFilterEffectType defalutEffectType);

  HXFilterEffectType defalutEffectType() const { return defalutEffectType_; }
  // Cells take the colours each time they are configured.
  UIColor defaultColor() const { return defaultColor_; }
  void setDefaultColor(const UIColor& c) { defaultColor_ = c; }
  UIColor selectColor() const { return selectColor_; }
  void setSelectColor(const UIColor& c) { selectColor_ = c; }
  std::shared_ptr<YRFilterBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<YRFilterBarDelegate>& d) { delegate_ = d; }
  std::shared_ptr<YRFilterBarDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<YRFilterBarDataSource>& d) { dataSource_ = d; }
  const std::vector<std::shared_ptr<YRFilterModel>>& list() const { return list_; }
  std::shared_ptr<YRFilterModel> selectModel() const { return selectModel_; }
  std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_.lock(); }
  // "com.YRFilterBar.SerialQueue"
  const std::shared_ptr<DispatchQueue>& serialQueue() const { return serialQueue_; }
  CGSize cellSize() const { return cellSize_; }

  // The strip's data source and delegate.
  int64_t numberOfItemsInSection(UICollectionView&, int64_t section) override;
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<Done> didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override { return cellSize_; }
  std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView&, int64_t) override {
    return UIEdgeInsets{0, 5, 0, 5};
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(UICollectionView&, int64_t) override { return 0; }
  std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView&, int64_t) override { return 0; }

 protected:
  void layoutSubviews() override;

 private:
  void createDataSource(const std::vector<int64_t>& types);
  void createCustomView_yr();
  void scrollView_yrAnimated(bool animated);
  void requestImage(const std::shared_ptr<YRFilterModel>& model, const std::shared_ptr<UICollectionViewCell>& cell);
  std::optional<NSIndexPath> indexPathOf(const std::shared_ptr<YRFilterModel>& model) const;
  void reloadModel(const std::shared_ptr<YRFilterModel>& model);

  // set in the constructor
  const HXFilterEffectType defalutEffectType_;
  const std::shared_ptr<DispatchQueue> serialQueue_;
  // main queue only
  UIColor defaultColor_ = UIColor::systemGrayColor();
  UIColor selectColor_ = UIColor::systemBlueColor();
  std::weak_ptr<YRFilterBarDelegate> delegate_;
  std::weak_ptr<YRFilterBarDataSource> dataSource_;
  std::vector<std::shared_ptr<YRFilterModel>> list_;
  std::shared_ptr<YRFilterModel> selectModel_;
  std::weak_ptr<UICollectionView> collectionView_;
  std::weak_ptr<UIView> backgroundView_;
  CGSize cellSize_{100, 0};
};
