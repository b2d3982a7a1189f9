/*
 * Turns touches into strokes. The first finger down asks the brush for a layer, each move to a new
 * position hands the brush a point, and lifting or cancelling that finger stores the brush's track
 * or takes the layer out again. isBegan_ holds from touch-down to the first accepted move and
 * isWork_ from then to the end, so they are not true together. Between strokes layerArray_ and
 * brushData_ match entry for entry, which lets undo drop the last of each.
 */
#include "editor/photo/brushes/HXDrawView.h"

#include <algorithm>

#include "editor/photo/brushes/CALayerHXBrush.h"
#include "editor/photo/brushes/HXBrush.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UITouch.h"

HXDrawView::HXDrawView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  setClipsToBounds(true);
  setExclusiveTouch(true);
}

// Scans from the top down and places the layer just above the first one whose level is at least as
// large. With levels 3, 0, 0 from bottom to top, a new 0 goes in at index 3, on top, and a new 3
// at index 1, beneath both zeros.
void HXDrawView::insertLayerByLevel(const std::shared_ptr<CALayer>& layer) {
  const auto& sublayers = this->layer()->sublayers();
  const int64_t level = hx_level(layer);
  for (size_t i = sublayers.size(); i-- > 0;)
    if (hx_level(sublayers[i]) >= level) {
      this->layer()->insertSublayer(layer, i + 1);
      return;
    }
  // Nothing there has an equal or larger level, so this layer lies deepest.
  this->layer()->insertSublayer(layer, 0);
}

void HXDrawView::touchesBegan(const UITouchList& touches) {
  VEXO_DCHECK_MAIN_THREAD();
  fingers_ += int(touches.size());
  // Two fingers landing in one call make the count 2 at once, so no stroke starts.
  if (fingers_ == 1 && touches.size() == 1 && brush_) {
    isWork_ = false;
    isBegan_ = true;
    strokeTouch_ = touches.front();
    auto layer = brush_->createDrawLayerWithPoint(touches.front()->locationInView(this));
    if (layer) {
      insertLayerByLevel(layer);
      layerArray_.push_back(layer);
    } else {
      // The brush gave no layer; clearing the flag makes the moves that follow count for nothing.
      isBegan_ = false;
    }
  } else if (isBegan_ && !isWork_ && !layerArray_.empty()) {
    // Two fingers: the stroke that had not moved yet was never one.
    layerArray_.back()->removeFromSuperlayer();
    layerArray_.pop_back();
    isBegan_ = false;
    strokeTouch_.reset();
  }
  UIView::touchesBegan(touches);
}

bool HXDrawView::isStrokeTouch(const UITouchList& touches) const {
  auto stroke = strokeTouch_.lock();
  return stroke && std::find(touches.begin(), touches.end(), stroke) != touches.end();
}

void HXDrawView::touchesMoved(const UITouchList& touches) {
  if ((isBegan_ || isWork_) && brush_ && isStrokeTouch(touches)) {
    const CGPoint point = strokeTouch_.lock()->locationInView(this);
    const CGPoint last = brush_->currentPoint();
    // A move that stays on the brush's current point leaves isBegan_ set, so lifting the finger
    // then counts as a tap.
    if (point.x != last.x || point.y != last.y) {
      if (isBegan_ && drawBegan_) {
        auto self = selfAs<HXDrawView>();  // the handler may let the canvas go
        drawBegan_();
      }
      isBegan_ = false;
      isWork_ = true;
      brush_->addPoint(point);
    }
  }
  UIView::touchesMoved(touches);
}

void HXDrawView::finishStroke() {
  auto self = selfAs<HXDrawView>();
  if (isWork_) {
    auto track = brush_ ? brush_->allTracks() : std::nullopt;
    if (track) {
      brushData_.push_back(std::move(*track));
    } else if (!layerArray_.empty()) {
      // A stroke that leaves no track leaves no layer either, so undo stays in step.
      layerArray_.back()->removeFromSuperlayer();
      layerArray_.pop_back();
    }
    // Runs even when no track came out, and before isWork_ is cleared: the handler still sees
    // isDrawing() true, while count() already includes a stored stroke.
    if (drawEnded_) drawEnded_();
  } else if (isBegan_ && !layerArray_.empty()) {
    layerArray_.back()->removeFromSuperlayer();  // a tap without movement
    layerArray_.pop_back();
  }
  isWork_ = false;
  isBegan_ = false;
  strokeTouch_.reset();
}

void HXDrawView::touchesEnded(const UITouchList& touches) {
  fingers_ = std::max(0, fingers_ - int(touches.size()));
  if (isStrokeTouch(touches)) finishStroke();
  UIView::touchesEnded(touches);
}

void HXDrawView::touchesCancelled(const UITouchList& touches) {
  fingers_ = std::max(0, fingers_ - int(touches.size()));
  if (isStrokeTouch(touches)) finishStroke();
  UIView::touchesCancelled(touches);
}

void HXDrawView::undo() {
  if (!layerArray_.empty()) {
    layerArray_.back()->removeFromSuperlayer();
    layerArray_.pop_back();
  }
  if (!brushData_.empty()) brushData_.pop_back();
}

std::optional<HXDrawViewData> HXDrawView::data() const {
  if (brushData_.empty()) return std::nullopt;
  return HXDrawViewData{brushData_};
}

void HXDrawView::setData(const std::optional<HXDrawViewData>& data) {
  if (!data || data->HXDrawViewData.empty()) return;
  for (const auto& track : data->HXDrawViewData) {
    // A track that replays as nothing keeps an empty place, so layers and tracks stay one
    // to one and undo removes the right stroke.
    auto layer = HXBrush::drawLayerWithTrackDict(track);
    if (!layer) {
      layer = std::make_shared<CALayer>();
      setHx_level(layer, track.level);
    }
    insertLayerByLevel(layer);
    layerArray_.push_back(layer);
  }
  brushData_.insert(brushData_.end(), data->HXDrawViewData.begin(), data->HXDrawViewData.end());
}
