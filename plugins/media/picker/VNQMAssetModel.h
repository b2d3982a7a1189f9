#pragma once
// One library asset as the picker shows it: the asset, its type (0 photo, 1 live photo, never
// assigned, 2 GIF, 3 video, 4 audio), its selection, its duration text and the pictures kept
// for it. Shared by the screens of one picker; main thread once made.
#include <cstdint>
#include <memory>
#include <string>

class PHAsset;
class UIImage;

struct VNQMAssetModel {
  std::shared_ptr<PHAsset> asset;
  bool isSelected = false;
  uint64_t type = 0;
  bool needOscillatoryAnimation = false;  // the cell bounces its select mark once
  std::string timeLength;                 // a video's duration text
  std::shared_ptr<UIImage> cachedImage;   // the cell's thumbnail
  std::shared_ptr<UIImage> editedImage;   // the editor's result, shown and returned instead
  bool isSlowMotionVideo = false;

  static std::shared_ptr<VNQMAssetModel> modelWithAsset(std::shared_ptr<PHAsset> asset, uint64_t type);
  // A video whose media subtypes are exactly high frame rate is slow motion.
  static std::shared_ptr<VNQMAssetModel> modelWithAsset(std::shared_ptr<PHAsset> asset, uint64_t type,
                                                        std::string timeLength);
};

// The asset types of the picker.
inline constexpr uint64_t VNQMAssetModelMediaTypePhoto = 0;
inline constexpr uint64_t VNQMAssetModelMediaTypeLivePhoto = 1;
inline constexpr uint64_t VNQMAssetModelMediaTypePhotoGif = 2;
inline constexpr uint64_t VNQMAssetModelMediaTypeVideo = 3;
inline constexpr uint64_t VNQMAssetModelMediaTypeAudio = 4;
