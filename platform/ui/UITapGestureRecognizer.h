#pragma once
// Recognizes a number of taps by a number of fingers: each tap lifts within reach of where the
// first came down, and the next tap comes within a short wait. Discrete. Main thread only.
#include "platform/ui/UIGestureRecognizer.h"

class UITapGestureRecognizer : public UIGestureRecognizer {
 public:
  int64_t numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int64_t n) { tapsRequired_ = n < 1 ? 1 : n; }
  int64_t numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int64_t n) { touchesRequired_ = n < 1 ? 1 : n; }

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  void reset() override;
  bool waitsForMoreTouches() const override { return taps_ > 0 && taps_ < tapsRequired_; }

 private:
  int64_t tapsRequired_ = 1;
  int64_t touchesRequired_ = 1;
  int64_t taps_ = 0;
  size_t fingersThisTap_ = 0;
  CGPoint start_;
  uint64_t timer_ = 0;
};
