#pragma once
// Makes the photo editor's two controllers that the picker and the camera open: the size
// editor of a fixed-size crop (VNPhotoSizeEditController, operation type 32) and the full
// editor of the preview (VNPhotoEditingController, operation type 45). Both stand on the
// photo editor, which stands above the plugins, so the app installs the makers at start
// (installVNPhotoEditors, plugins/media/picker/editing); before that nothing is made.
// Main thread.
#include <functional>
#include <memory>

class UIImage;
class UIViewController;
class VNPhotoEditingDelegate;
struct ZPBaseOption;

class VNPhotoEditorFactory {
 public:
  // The size editor on `image`, cropping to `option`'s size; it reports to the image
  // manager's crop callbacks.
  using SizeEditMaker = std::function<std::shared_ptr<UIViewController>(const std::shared_ptr<UIImage>& image,
                                                                        const std::shared_ptr<ZPBaseOption>& option)>;
  // The full editor on `image`, laid out under the caller's bar `naviHeight` high.
  using EditingMaker = std::function<std::shared_ptr<UIViewController>(
      const std::shared_ptr<UIImage>& image, double naviHeight, const std::shared_ptr<VNPhotoEditingDelegate>& delegate)>;

  static void install(SizeEditMaker sizeEdit, EditingMaker editing);
  // Null before install or without a picture.
  static std::shared_ptr<UIViewController> makeSizeEditController(const std::shared_ptr<UIImage>& image,
                                                                  const std::shared_ptr<ZPBaseOption>& option);
  static std::shared_ptr<UIViewController> makeEditingController(const std::shared_ptr<UIImage>& image, double naviHeight,
                                                                 const std::shared_ptr<VNPhotoEditingDelegate>& delegate);
};
