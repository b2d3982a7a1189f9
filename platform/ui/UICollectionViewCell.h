#pragma once
// An item of a collection view: a content view to fill, reused by identifier.
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/UIView.h"

class UICollectionViewCell : public UIView {
 public:
  using UIView::UIView;
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  std::shared_ptr<UIView> contentView();
  bool isSelected() const { return selected_; }
  void setSelected(bool s) { selected_ = s; }
  virtual void prepareForReuse() { selected_ = false; }

 protected:
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<UIView> contentView_;
  bool selected_ = false;
};
