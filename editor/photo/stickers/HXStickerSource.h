#pragma once
// What a sticker, or a sticker tab's source, is made from: a text (the tab markers), a URL,
// a photo-library asset, or anything else (nothing). A plain value.
#include <memory>
#include <string>
#include <variant>

#include "platform/foundation/NSURL.h"

class PHAsset;

using HXStickerSource = std::variant<std::monostate, std::string, NSURL, std::shared_ptr<PHAsset>>;
