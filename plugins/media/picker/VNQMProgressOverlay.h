#pragma once
// The picker's processing overlay: a dark rounded box with a white spinner and a text, held
// by a clear button of no size that sits in the key window (so it takes no touches while its
// box shows outside it). Made on the first show and reused. Main thread only.
#include <memory>
#include <string>

#include "platform/graphics/CGGeometry.h"

class UIActivityIndicatorView;
class UIButton;
class UILabel;
class UIView;

class VNQMProgressOverlay {
 public:
  explicit VNQMProgressOverlay(std::string text) : text_(std::move(text)) {}

  // Starts the spinner and puts the overlay into the key window.
  void show();
  // Nothing before the first show.
  void hide();
  // The box centred on `bounds` (120 x 90), the spinner and the text inside it.
  void layoutIn(const CGRect& bounds);

  const std::shared_ptr<UIButton>& button() const { return button_; }
  const std::shared_ptr<UIView>& container() const { return container_; }
  const std::shared_ptr<UIActivityIndicatorView>& indicator() const { return indicator_; }
  const std::shared_ptr<UILabel>& label() const { return label_; }

 private:
  void build();

  std::string text_;
  std::shared_ptr<UIButton> button_;
  std::shared_ptr<UIView> container_;
  std::shared_ptr<UIActivityIndicatorView> indicator_;
  std::shared_ptr<UILabel> label_;
  CGRect bounds_;
};
