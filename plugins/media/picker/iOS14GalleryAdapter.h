#pragma once
// The grid's observer of photo-library changes under limited access: it records the
// read-write status when it registers and hands every change to its block, on the library's
// queue. Registered for its whole life (on systems 14 and later). Made with make_shared.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/PHPhotoLibrary.h"

class iOS14GalleryAdapter : public PHPhotoLibraryChangeObserver,
                            public std::enable_shared_from_this<iOS14GalleryAdapter> {
 public:
  using ChangeBlock = std::function<void(const PHChange&)>;

  ~iOS14GalleryAdapter() override;
  // Registers and records the status (4: limited); nothing on older systems.
  void adapatar();
  void photoLibraryDidChange(const PHChange& change) override;

  int64_t status() const { return status_; }
  void setStatus(int64_t status) { status_ = status; }
  ChangeBlock changeBlock() const { return changeBlock_; }
  void setChangeBlock(ChangeBlock block) { changeBlock_ = std::move(block); }

 private:
  int64_t status_ = 0;
  bool registered_ = false;
  ChangeBlock changeBlock_;
};
