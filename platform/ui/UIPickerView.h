#pragma once
// Spinning columns of rows ("components"): the selected row of each sits in the middle band.
// Dragging a column turns it by whole rows, tapping a row above or below selects it; the
// delegate hears each change. Holds its data source and delegate weakly. Main thread only.
// The protocol operations share their first keyword and arguments on the platform
// ("pickerView:numberOfRowsInComponent:"...) and are named by their distinguishing keyword.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Done.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIView.h"

class UIPickerView;

class UIPickerViewDataSource {
 public:
  virtual ~UIPickerViewDataSource() = default;
  virtual int64_t numberOfComponentsInPickerView(UIPickerView&) = 0;
  virtual int64_t numberOfRowsInComponent(UIPickerView&, int64_t component) = 0;
};

class UIPickerViewDelegate {
 public:
  virtual ~UIPickerViewDelegate() = default;
  virtual std::optional<std::string> titleForRow(UIPickerView&, int64_t /*row*/, int64_t /*component*/) { return std::nullopt; }
  virtual std::optional<Done> didSelectRow(UIPickerView&, int64_t /*row*/, int64_t /*component*/) { return std::nullopt; }
  virtual std::optional<double> rowHeightForComponent(UIPickerView&, int64_t) { return std::nullopt; }
  virtual std::optional<double> widthForComponent(UIPickerView&, int64_t) { return std::nullopt; }
};

class UIPickerView : public UIView {
 public:
  UIPickerView();
  explicit UIPickerView(const CGRect& frame);

  std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d);
  std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d);

  int64_t numberOfComponents() const { return int64_t(rows_.size()); }
  int64_t numberOfRowsInComponent(int64_t component) const;
  // -1 when the component has no rows.
  int64_t selectedRowInComponent(int64_t component) const;
  // Out-of-range rows are brought into range; the delegate is not told (as on the platform).
  void selectRow(int64_t row, int64_t inComponent, bool animated);
  void reloadAllComponents();
  void reloadComponent(int64_t component);
  double rowHeight(int64_t component) const;
  // The column of a point in this view's coordinates.
  int64_t componentAtX(double x) const;
  std::string titleFor(int64_t row, int64_t component);

  void drawRect(CGContext& ctx, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override { return shownTitles_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void ensureRecognizers();
  void handlePan(UIPanGestureRecognizer& pan);
  void handleTap(UITapGestureRecognizer& tap);
  void choose(int64_t component, int64_t row);
  std::vector<double> componentWidths() const;

  std::weak_ptr<UIPickerViewDataSource> dataSource_;
  std::weak_ptr<UIPickerViewDelegate> delegate_;
  std::vector<int64_t> rows_, selected_;
  std::vector<std::string> shownTitles_;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::shared_ptr<UITapGestureRecognizer> tap_;
  int64_t dragComponent_ = -1, dragStartRow_ = 0;
};
