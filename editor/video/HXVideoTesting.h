#pragma once
// What the video editor's tests share: an asset at a path, loaded before the test reads it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/media/AVURLAsset.h"

inline std::shared_ptr<AVURLAsset> HXLoadedAsset(const std::string& path) {
  auto asset = AVURLAsset::URLAssetWithURL(path);
  EXPECT_EQ(asset->loadSynchronously(), std::nullopt) << path;
  return asset;
}
