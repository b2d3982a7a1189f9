#pragma once
// The bubble the map component draws over a marker: the callout's text (or the marker's
// title) in a rounded rectangle with a pointer, sized to the text. Holds its marker model
// weakly and stops drawing once it is gone. Main thread only; its marker view owns it.
#include <memory>
#include <string>

#include "platform/ui/UIView.h"
#include "plugins/location/VNMapBubbleDrawing.h"

class UILabel;
struct VNMapMarkerModel;

class VNMapCalloutView : public UIView {
 public:
  VNMapCalloutView();
  // With its title label inside.
  static std::shared_ptr<VNMapCalloutView> make();

  std::shared_ptr<VNMapMarkerModel> annotation() const { return annotation_.lock(); }
  // Lays the bubble out for a different marker; the same one again does nothing.
  void setAnnotation(const std::shared_ptr<VNMapMarkerModel>& annotation);
  const std::string& title() const { return title_; }
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  const VNMapBubbleStyle& style() const { return style_; }
  CGSize bubbleSize() const { return size_; }
  CGSize titleSize() const { return titleSize_; }

  void drawRect(CGContext& context, CGRect rect) override;

 private:
  std::weak_ptr<VNMapMarkerModel> annotation_;
  std::string title_;
  std::shared_ptr<UILabel> titleLabel_;
  VNMapBubbleStyle style_;
  CGSize size_{50, 50};
  CGSize titleSize_;
};
