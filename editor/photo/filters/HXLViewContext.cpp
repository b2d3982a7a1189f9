/*
 * Cuts a picture into tiles on a serial queue and draws them one at a time. Each pass fills its
 * own grid in the background, and the main queue then installs it and calls the completion.
 * drawLayer works out from the clip which tile is wanted.
 */
#include "editor/photo/filters/HXLViewContext.h"

#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSOperation.h"
#include "platform/foundation/NSOperationQueue.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImageCropping.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"

namespace {
// What one slicing pass makes, handed to the main queue whole.
struct Grid {
  std::vector<std::shared_ptr<UIImage>> images;
  int32_t rows = 0, columns = 0;
  CGRect bounds;
};

void slice(const UIImage& image, double tw, double th, Grid& grid) {
  auto pixels = image.CGImage();
  // Written as !(tw >= 1) so that NaN is refused too. The grid then stays empty but is still
  // installed.
  if (!pixels || !(tw >= 1) || !(th >= 1)) return;
  const int W = pixels->width(), H = pixels->height();
  grid.bounds = CGRectMake(0, 0, W, H);
  grid.rows = int32_t(std::ceil(H / th));
  grid.columns = int32_t(std::ceil(W / tw));
  for (int32_t r = 0; r < grid.rows; ++r)
    for (int32_t c = 0; c < grid.columns; ++c) {
      // Edge tiles are cut short: at 1000 pixels the fourth column is 1000 - 768 = 232 wide.
      const CGRect cut = CGRectMake(tw * c, th * r, std::min(tw, W - tw * c), std::min(th, H - th * r));
      grid.images.push_back(UIImage::imageWithCGImage(CGImageCreateWithImageInRect(*pixels, cut), 1));
    }
}
}  // namespace

HXLViewContext::HXLViewContext() : queue_(NSOperationQueue::make()) { queue_->setMaxConcurrentOperationCount(1); }

void HXLViewContext::configurationcontextWithImage(const std::shared_ptr<UIImage>& image,
                                                   std::function<void()> completion) {
  const auto waiting = queue_->operations();
  if (!waiting.empty()) {
    // Cleared before cancelling, because a cancelled operation still runs its completion block.
    waiting.front()->setCompletionBlock(nullptr);
    waiting.front()->cancel();
  }
  // Copied here so the background block doesn't read a member that the main thread may change.
  const double tw = tileSize_.width, th = tileSize_.height;
  auto grid = std::make_shared<Grid>();
  auto operation = NSBlockOperation::blockOperationWithBlock([image, tw, th, grid] {
    if (image) slice(*image, tw, th, *grid);
  });
  std::weak_ptr<HXLViewContext> weak = selfAs<HXLViewContext>();
  operation->setCompletionBlock([weak, grid, completion = std::move(completion)] {
    DispatchQueue::main()->async([weak, grid, completion] {
      if (auto self = weak.lock()) {
        self->setImages(grid->images);
        self->setRows(grid->rows);
        self->setColumns(grid->columns);
        self->setImageBounds(grid->bounds);
      }
      // Runs after the setters, so the completion sees the new grid.
      if (completion) completion();
    });
  });
  queue_->addOperation(operation);
}

void HXLViewContext::drawLayer(CALayer& layer, CGContext& context) {
  const CGRect clip = context.clipBoundingBox();
  const double k = layer.contentsScale();
  const double tw = tileSize_.width / k, th = tileSize_.height / k;
  if (!(tw > 0) || !(th > 0)) return;
  const double row = std::round(clip.origin.y / th), column = std::round(clip.origin.x / tw);
  const double index = row * columns_ + column;
  // The column needs its own check: with four columns, row 0 and column 4 give index 4, which is
  // the first tile of row 1.
  if (index < 0 || index >= double(images_.size()) || row >= rows_ || column >= columns_) return;
  // drawInRect draws into the current UIKit context.
  UIGraphicsPushContext(context);
  images_[size_t(index)]->drawInRect(clip);
  UIGraphicsPopContext();
}
