#pragma once
// One tab of the sticker bar as the caller describes it: a title and its sources in display
// order (the markers "HXStickerContentDefaultSticker", "HXStickerContentAllAlbum",
// "HXStickerContentCustomAlbum" + an album name, file or remote URLs, image assets). Set at
// creation; any thread may read it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/stickers/HXStickerSource.h"

class HXStickerContent {
 public:
  static std::shared_ptr<HXStickerContent> stickerContentWithTitle(std::optional<std::string> title,
                                                                   std::vector<HXStickerSource> contents) {
    return std::make_shared<HXStickerContent>(std::move(title), std::move(contents));
  }
  HXStickerContent(std::optional<std::string> title, std::vector<HXStickerSource> contents)
      : title_(std::move(title)), contents_(std::move(contents)) {}

  const std::optional<std::string>& title() const { return title_; }
  const std::vector<HXStickerSource>& contents() const { return contents_; }

 private:
  const std::optional<std::string> title_;
  const std::vector<HXStickerSource> contents_;
};
