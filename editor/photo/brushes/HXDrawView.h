#pragma once
// The drawing canvas over a picture: it hands one finger's points to its brush, keeps one
// layer per stroke in its layer ordered by level (larger levels deeper, the newest on top
// among equals), keeps each finished stroke's track, undoes the last one, and hands the
// tracks out and back as its edit state. Main thread only; held by its superview, it owns
// its brush and its strokes' layers.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/photo/brushes/HXBrushTrack.h"
#include "platform/ui/UIView.h"

class CALayer;
class HXBrush;
class UITouch;

// The canvas's edit state: {"HXDrawViewData": tracks}.
struct HXDrawViewData {
  std::vector<HXBrushTrack> HXDrawViewData;
};

class HXDrawView : public UIView {
 public:
  HXDrawView() : HXDrawView(CGRect{}) {}
  explicit HXDrawView(const CGRect& frame);

  std::shared_ptr<HXBrush> brush() const { return brush_; }
  void setBrush(std::shared_ptr<HXBrush> brush) { brush_ = std::move(brush); }
  // Told once when a stroke's first move is accepted, and when a stroke ends.
  void setDrawBegan(std::function<void()> handler) { drawBegan_ = std::move(handler); }
  void setDrawEnded(std::function<void()> handler) { drawEnded_ = std::move(handler); }
  bool isDrawing() const { return isWork_; }
  size_t count() const { return brushData_.size(); }
  bool canUndo() const { return count() > 0; }
  // Removes the last stroke's layer and track; the caller checks canUndo first.
  void undo();
  // None when there are no strokes.
  std::optional<HXDrawViewData> data() const;
  // Adds the tracks' strokes to what the canvas shows (none, or no tracks: nothing).
  void setData(const std::optional<HXDrawViewData>& data);

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  void touchesCancelled(const UITouchList& touches) override;

  const std::vector<std::shared_ptr<CALayer>>& TEST_layers() const { return layerArray_; }

 private:
  void insertLayerByLevel(const std::shared_ptr<CALayer>& layer);
  void finishStroke();
  bool isStrokeTouch(const UITouchList& touches) const;

  bool isWork_ = false;   // a stroke is in progress: a move was accepted
  bool isBegan_ = false;  // a touch made a layer and has not moved yet
  // Fingers arrive one by one: a second finger down before the first moved makes the touch
  // a two-finger one, which draws nothing; only the stroke's own finger draws.
  int fingers_ = 0;
  std::weak_ptr<UITouch> strokeTouch_;
  std::shared_ptr<HXBrush> brush_;
  std::function<void()> drawBegan_, drawEnded_;
  std::vector<HXBrushTrack> brushData_;
  // One per entry of brushData_, oldest first, plus the stroke in progress.
  std::vector<std::shared_ptr<CALayer>> layerArray_;
};
