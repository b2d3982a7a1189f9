#pragma once
// The label beside a map component marker: the label model's text in a rounded rectangle,
// of the model's size or sized to the text. Main thread only; its marker view owns it.
#include <memory>
#include <string>

#include "platform/ui/UIView.h"
#include "plugins/location/VNMapBubbleDrawing.h"

class UILabel;
struct VNMapLabelModel;

class VNMapLabel : public UIView {
 public:
  VNMapLabel();
  // With its title label inside.
  static std::shared_ptr<VNMapLabel> make();

  std::shared_ptr<VNMapLabelModel> model() const { return model_; }
  // Lays the label out, every time.
  void setModel(std::shared_ptr<VNMapLabelModel> model);
  const std::string& title() const { return title_; }
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  const VNMapBubbleStyle& style() const { return style_; }
  CGSize labelSize() const { return size_; }
  CGSize titleSize() const { return titleSize_; }

  void drawRect(CGContext& context, CGRect rect) override;

 private:
  std::shared_ptr<VNMapLabelModel> model_;
  std::string title_;
  std::shared_ptr<UILabel> titleLabel_;
  VNMapBubbleStyle style_;
  CGSize size_{50, 50};
  CGSize titleSize_;
};
