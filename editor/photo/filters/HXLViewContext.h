#pragma once
// The large-image view's grid of tiles and the drawing delegate of its layer: a picture is
// cut once, off the main thread on a one-at-a-time operation queue, into tiles of
// `tileSize` pixels, row by row; the grid is replaced whole on the main thread, and the
// layer draws each tile from it. Main thread, except the slicing on the queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/NSObject.h"
#include "platform/ui/CALayerDelegate.h"
#include "platform/ui/UIGeometry.h"

class NSOperationQueue;
class UIImage;

class HXLViewContext : public NSObject, public CALayerDelegate {
 public:
  HXLViewContext();

  int32_t rows() const { return rows_; }
  void setRows(int32_t rows) { rows_ = rows; }
  int32_t columns() const { return columns_; }
  void setColumns(int32_t columns) { columns_ = columns; }
  const std::vector<std::shared_ptr<UIImage>>& images() const { return images_; }
  void setImages(std::vector<std::shared_ptr<UIImage>> images) { images_ = std::move(images); }
  std::shared_ptr<NSOperationQueue> queue() const { return queue_; }
  void setQueue(std::shared_ptr<NSOperationQueue> queue) { queue_ = std::move(queue); }
  CGSize tileSize() const { return tileSize_; }
  void setTileSize(CGSize size) { tileSize_ = size; }
  CGRect imageBounds() const { return imageBounds_; }
  void setImageBounds(CGRect bounds) { imageBounds_ = bounds; }

  // Slices the picture in the background and installs the grid on the main thread, then
  // calls `completion`. A pass still waiting when a newer one comes loses its result.
  void configurationcontextWithImage(const std::shared_ptr<UIImage>& image, std::function<void()> completion);
  // Draws the one tile whose place the context's clip bounding box is.
  void drawLayer(CALayer& layer, CGContext& context) override;

 private:
  int32_t rows_ = 0;
  int32_t columns_ = 0;
  std::vector<std::shared_ptr<UIImage>> images_;
  std::shared_ptr<NSOperationQueue> queue_;
  CGSize tileSize_{256, 256};
  CGRect imageBounds_;
};
