// The photo editor's render of the edited picture against libvips' command-line tools, side by
// side in one run: a 12-megapixel JPEG loaded into the editing view, cropped to the middle, turned
// by a quarter and given a mosaic stroke, rendered by createEditImage (against `vips crop`,
// `vips rot`, the pixellation `vips shrink` and `vips zoom`, and `vips composite2` of the
// pixellated layer over the turned crop, all on the same file).
#include <cstdio>
#include <functional>
#include <string>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXMosaicBrush.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXZoomingView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
// The editing view with the picture, opened for clipping, zoomed to the middle, turned and
// given one mosaic stroke across it.
std::shared_ptr<HXEditingView> editedView(const std::shared_ptr<UIImage>& picture) {
  auto view = HXEditingView::initWithFrame(UIScreen::mainScreen().bounds());
  view->setImage(picture);
  auto zooming = view->clippingView()->zoomingView();
  bool loaded = false;
  HXMosaicBrush::loadBrushImage(picture, 15, zooming->bounds().size, true, [&](bool ok) { loaded = ok; });
  RunLoop::main().runUntilIdle();
  if (!loaded) return nullptr;
  HXBrushTrack track;
  track.className = "HXMosaicBrush";
  track.allPoints = {"{20, 60}", "{150, 120}", "{300, 180}"};
  track.lineWidth = 25;
  track.paintLineColor = HXMosaicBrush().lineColor();
  zooming->splashView()->setData(HXDrawViewData{{track}});
  view->setClipping(true, false);
  auto clip = view->clippingView();
  clip->setZoomScale(clip->zoomScale() * 1.5);
  clip->setContentOffset({clip->contentSize().width / 6, clip->contentSize().height / 6});
  view->rotate();
  Clock::advance(0.25);
  RunLoop::main().runUntilIdle();
  view->setClipping(false, false);
  return view;
}

bool render(HXEditingView& view) {
  std::shared_ptr<UIImage> result;
  view.createEditImage([&](std::shared_ptr<UIImage> image) { result = std::move(image); });
  RunLoop::main().runUntilIdle();
  return result != nullptr;
}
}  // namespace

int main() {
  RunLoop::main().bindToCurrentThread();
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::fprintf(stderr, "editing view bench: making the picture\n");
  const std::string jpeg = dir.file("12mp.jpg");
  if (!VNTestMedia::writePicture(jpeg, 4000, 3000, "jpg", 1)) {
    std::fprintf(stderr, "cannot make the picture\n");
    return 1;
  }
  auto picture = UIImage::imageWithContentsOfFile(jpeg);
  auto view = picture ? editedView(picture) : nullptr;
  if (!view) {
    std::fprintf(stderr, "cannot set up the editing view\n");
    return 1;
  }
  const int rounds = benchRounds();
  const bool haveVips = benchHasTool("vips");
  const auto q = [&](const char* name) { return benchQuoted(dir.file(name)); };
  const auto edited = benchInterleaved(
      rounds, [&] { return render(*view); },
      haveVips ? std::function<bool()>([&] {
        return benchRunCommand("vips crop " + benchQuoted(jpeg) + " " + q("crop.v") + " 667 500 2667 2000") &&
               benchRunCommand("vips rot " + q("crop.v") + " " + q("turned.v") + " d270") &&
               benchRunCommand("vips shrink " + q("turned.v") + " " + q("small.v") + " 15 15") &&
               benchRunCommand("vips zoom " + q("small.v") + " " + q("cells.v") + " 15 15") &&
               benchRunCommand("vips composite2 " + q("turned.v") + " " + q("cells.v") + " " + q("edited.v") + " over");
      })
               : nullptr);
  benchRow("Photo editor, 12 MP crop + quarter turn + mosaic stroke rendered", edited,
           "vips crop + rot + shrink/zoom + composite2");
  view.reset();
  HXBrushCache::free();
  return 0;
}
