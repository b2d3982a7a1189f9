#pragma once
// The textured pen: paint strokes whose colour is the chalk texture tinted with the chosen
// colour, as a pattern. The texture and the tint live in the shared brush cache; the tint is
// built once per colour. Main thread only.
#include <string>

#include "editor/photo/brushes/HXPaintBrush.h"

class HXChalkBrush : public HXPaintBrush {
 public:
  HXChalkBrush();
  // The texture resource, e.g. "brush/EditImageChalkBrush@2x.png".
  static std::shared_ptr<HXChalkBrush> initWithImageName(const std::string& name);

  std::string className() const override { return "HXChalkBrush"; }
  const std::string& name() const { return name_; }
  // The tinted texture; none when the texture cannot be loaded.
  std::optional<UIColor> lineColor() const override;
  // A colour other than the stored one drops the cached tint.
  void setLineColor(std::optional<UIColor> color) override;

 private:
  std::string name_;
};
