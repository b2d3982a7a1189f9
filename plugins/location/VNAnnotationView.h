#pragma once
// The view of one map component marker on the kit's map view: the marker's icon (through
// the engine's image loader, else the kit's red pin) placed by its anchor and turned by its
// rotation, with three companions around it: the drawn bubble, the page's custom bubble and
// the label. Companions that stick out of the view still take their taps, which go to the
// delegate. A cluster shows no icon, only its label, centred under its coordinate. Main
// thread only; the kit's map view owns it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kits/mapservice/MapServiceAnnotationView.h"

class VNAMapMarker;
class VNAnnotationViewDelegate;
class VNMapCalloutView;
class VNMapLabel;
class VNMapMarkerArena;
class WXComponent;
class WXImageOperationProtocol;
class WXImgLoaderProtocol;
struct VNMapMarkerModel;

class VNAnnotationView : public MapServiceAnnotationView {
 public:
  // The kit's own callout and dragging are off.
  VNAnnotationView(std::shared_ptr<MapServiceAnnotation> annotation, std::string_view reuseIdentifier);
  // Made in `room` when given (a map with many markers).
  static std::shared_ptr<VNAnnotationView> initWithAnnotation(std::shared_ptr<MapServiceAnnotation> annotation,
                                                              std::string_view reuseIdentifier,
                                                              const std::shared_ptr<VNMapMarkerArena>& room = nullptr);

  std::shared_ptr<WXComponent> customCallout() const { return customCallout_.lock(); }
  void setCustomCallout(std::weak_ptr<WXComponent> component) { customCallout_ = std::move(component); }
  std::shared_ptr<VNAMapMarker> realAnnotation() const { return realAnnotation_; }
  void setRealAnnotation(std::shared_ptr<VNAMapMarker> annotation) { realAnnotation_ = std::move(annotation); }
  std::weak_ptr<VNAnnotationViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<VNAnnotationViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WXImageOperationProtocol> imageOperation() const { return imageOperation_; }
  // The screen reader's label; none: not an accessibility element.
  const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }

  // (Re)applies the marker model: stacking order, alpha, icon, then setMarkerUseDefaultIcon.
  void updateInfo();
  // The default pin when `useDefault`, then the anchor, rotation, bubble and label.
  void setMarkerUseDefaultIcon(bool useDefault);
  void showCalloutView();
  void hiddedCalloutView();
  void showCustomCalloutView();
  void hiddenCustomCalloout();
  void showLabel();
  void hiddenLabel();
  // Made on first use; none while the marker has neither a title nor a callout.
  std::shared_ptr<VNMapCalloutView> calloutView();
  std::shared_ptr<VNMapLabel> label();
  // The engine's image loader, looked up once per process.
  static std::shared_ptr<WXImgLoaderProtocol> imageLoader();
  void calloutViewDidClicked();
  void labelClicked();

  void setSelected(bool selected, bool animated) override;
  std::shared_ptr<UIView> hitTest(CGPoint point) override;
  std::vector<std::string> accessibilityTitles() const override;

 private:
  std::shared_ptr<VNMapMarkerModel> model() const;
  bool isCluster() const;
  void addTap(UIView& view, void (VNAnnotationView::*action)());

  std::weak_ptr<WXComponent> customCallout_;
  std::shared_ptr<VNAMapMarker> realAnnotation_;
  std::shared_ptr<VNMapCalloutView> calloutView_;
  std::weak_ptr<VNAnnotationViewDelegate> delegate_;
  std::shared_ptr<VNMapLabel> label_;
  std::shared_ptr<WXImageOperationProtocol> imageOperation_;
  std::weak_ptr<UIView> customCalloutView_;  // the custom bubble's view, once added
  std::optional<std::string> accessibilityLabel_;
};
