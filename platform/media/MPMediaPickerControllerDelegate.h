#pragma once
// What the music picker tells its delegate; both optional (std::nullopt: not implemented,
// and the picker then dismisses itself). Called on the main thread.
#include <optional>

#include "platform/media/MPMediaItem.h"
#include "platform/runtime/Done.h"

class MPMediaPickerController;

class MPMediaPickerControllerDelegate {
 public:
  virtual ~MPMediaPickerControllerDelegate() = default;
  // mediaPicker:didPickMediaItems:
  virtual std::optional<Done> mediaPicker(MPMediaPickerController&, const MPMediaItemCollection&) { return std::nullopt; }
  virtual std::optional<Done> mediaPickerDidCancel(MPMediaPickerController&) { return std::nullopt; }
};
