// The photo editor's finish against libvips' command-line tools, side by side in one run: a
// 12-megapixel JPEG in the editor, cropped to the middle and turned by a quarter in the crop
// tool, then OK timed to the delegate's report (the render, the poster and the JPEG preview
// data of HXPhotoEdit), against `vips crop`, `vips rot`, `vips thumbnail` (the poster's
// shorter side, 160) and `vips jpegsave` of the same crop and turn, all on the same file. The
// tools also decode the file each round; the editor holds the decoded picture already.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "editor/photo/bars/HXClipToolbar.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/controller/HXPhotoEdit.h"
#include "editor/photo/controller/HXPhotoEditingController.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
class Reports : public HXPhotoEditingControllerDelegate {
 public:
  std::shared_ptr<HXPhotoEdit> last;
  void hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController&,
                                                   const std::shared_ptr<HXPhotoEdit>& edit) override {
    last = edit;
  }
};

void settle(double seconds) {
  RunLoop::main().runUntilIdle();
  Clock::advance(seconds);
  RunLoop::main().runUntilIdle();
}

// The editor on the picture with the crop tool used: zoomed to the middle, turned, confirmed.
std::shared_ptr<HXPhotoEditingController> editedEditor(const std::shared_ptr<UIImage>& picture, UIWindow& window,
                                                       const std::shared_ptr<Reports>& reports) {
  auto editor = HXPhotoEditingController::init();
  editor->setDelegate(reports);
  editor->setDefaultOperationType(HXPhotoEditOperationTypeCrop);
  editor->setOperationType(45);
  editor->setEditImage(picture);
  auto nav = UINavigationController::initWithRootViewController(editor);
  nav->setNavigationBarHidden(true);
  window.setRootViewController(nav);
  settle(1);
  auto editing = editor->EditingView();
  if (!editing || !editing->isClipping()) return nullptr;
  auto clip = editing->clippingView();
  clip->setZoomScale(clip->zoomScale() * 1.5);
  clip->setContentOffset({clip->contentSize().width / 6, clip->contentSize().height / 6});
  auto bar = editor->edit_clipping_toolBar();
  editor->hx_clipToolbarDidRotate(*bar);
  settle(1);
  editor->hx_clipToolbarDidFinish(*bar);
  settle(1);
  return editing->isClipping() ? nullptr : editor;
}

bool finish(HXPhotoEditingController& editor, Reports& reports) {
  reports.last.reset();
  editor.finishButtonClick();
  RunLoop::main().runUntilIdle();
  return reports.last && reports.last->editPreviewData() && reports.last->editPosterImage();
}
}  // namespace

int main() {
  RunLoop::main().bindToCurrentThread();
  BenchScratch dir;
  if (dir.path().empty()) return 1;
  std::fprintf(stderr, "crop bench: making the picture\n");
  const std::string jpeg = dir.file("12mp.jpg");
  if (!VNTestMedia::writePicture(jpeg, 4000, 3000, "jpg", 1)) {
    std::fprintf(stderr, "cannot make the picture\n");
    return 1;
  }
  auto picture = UIImage::imageWithContentsOfFile(jpeg);
  auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
  window->makeKeyAndVisible();
  auto reports = std::make_shared<Reports>();
  auto editor = picture ? editedEditor(picture, *window, reports) : nullptr;
  if (!editor || !finish(*editor, *reports)) {
    std::fprintf(stderr, "cannot set up the editor\n");
    return 1;
  }
  const auto& rendered = *reports->last->editPreviewImage();
  std::fprintf(stderr, "crop bench: the record's preview is %.0f x %.0f\n", rendered.size().width,
               rendered.size().height);
  const int rounds = benchRounds();
  const bool haveVips = benchHasTool("vips");
  const auto q = [&](const char* name) { return benchQuoted(dir.file(name)); };
  const auto times = benchInterleaved(
      rounds, [&] { return finish(*editor, *reports); },
      haveVips ? std::function<bool()>([&] {
        return benchRunCommand("vips crop " + benchQuoted(jpeg) + " " + q("crop.v") + " 667 500 2667 2000") &&
               benchRunCommand("vips rot " + q("crop.v") + " " + q("turned.v") + " d270") &&
               benchRunCommand("vips thumbnail " + q("turned.v") + " " + q("poster.png") + " 160") &&
               benchRunCommand("vips jpegsave " + q("turned.v") + " " + q("preview.jpg"));
      })
               : nullptr);
  benchRow("Photo editor, OK to the finish report, 12 MP crop + quarter turn (render, poster, JPEG)", times,
           "vips crop + rot + thumbnail + jpegsave");
  window->setRootViewController(nullptr);
  editor.reset();
  RunLoop::main().runUntilIdle();
  HXBrushCache::free();
  return 0;
}
