#pragma once
// A row of a table view: a content view with an image, a text label and a detail label,
// an accessory, and a separator line. Reused by identifier as rows scroll. A selected row is
// highlighted grey unless its selection style is None. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

// UITableViewCellStyle, UITableViewCellAccessoryType.
enum class UITableViewCellStyle : int64_t { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellAccessoryType : int64_t { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
enum class UITableViewCellSelectionStyle : int64_t { None = 0, Blue = 1, Gray = 2, Default = 3 };

class UITableViewCell : public UIView {
 public:
  UITableViewCell() = default;
  UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
      : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  std::shared_ptr<UIView> contentView();
  std::shared_ptr<UILabel> textLabel();
  std::shared_ptr<UILabel> detailTextLabel();
  std::shared_ptr<UIImageView> imageView();
  UITableViewCellAccessoryType accessoryType() const { return accessory_; }
  void setAccessoryType(UITableViewCellAccessoryType a) { accessory_ = a, setNeedsLayout(); }
  bool isSelected() const { return selected_; }
  void setSelected(bool s) { selected_ = s, setNeedsDisplay(); }
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style, setNeedsDisplay(); }
  // Shown behind a selected row while a table edits with several selections; kept for that.
  const std::shared_ptr<UIView>& multipleSelectionBackgroundView() const { return multipleSelectionBackground_; }
  void setMultipleSelectionBackgroundView(std::shared_ptr<UIView> view) { multipleSelectionBackground_ = std::move(view); }
  // Where the separator line starts and ends; its table sets it on every cell it shows.
  const UIEdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const UIEdgeInsets& inset) { separatorInset_ = inset, setNeedsDisplay(); }
  // Called before the table hands the cell out again.
  virtual void prepareForReuse() { selected_ = false; }

  void drawRect(CGContext& ctx, CGRect rect) override;

 protected:
  void layoutSubviews() override;

 private:
  UITableViewCellStyle style_ = UITableViewCellStyle::Default;
  std::string reuseIdentifier_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UILabel> textLabel_, detailTextLabel_;
  std::shared_ptr<UIImageView> imageView_;
  UITableViewCellAccessoryType accessory_ = UITableViewCellAccessoryType::None;
  bool selected_ = false;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
  std::shared_ptr<UIView> multipleSelectionBackground_;
  UIEdgeInsets separatorInset_{0, 15, 0, 0};
};
