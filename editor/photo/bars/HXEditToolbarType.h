#pragma once
// The edit toolbar's tool bits: each set bit adds one main-bar button tagged with its value,
// and that value is the index the toolbar reports for the tool.
#include <cstdint>

using HXEditToolbarType = uint64_t;

inline constexpr HXEditToolbarType HXEditToolbarTypeDraw = 1 << 0;
inline constexpr HXEditToolbarType HXEditToolbarTypeSticker = 1 << 1;
inline constexpr HXEditToolbarType HXEditToolbarTypeText = 1 << 2;
inline constexpr HXEditToolbarType HXEditToolbarTypeSplash = 1 << 3;
inline constexpr HXEditToolbarType HXEditToolbarTypeCrop = 1 << 4;
inline constexpr HXEditToolbarType HXEditToolbarTypeAudio = 1 << 5;
inline constexpr HXEditToolbarType HXEditToolbarTypeClip = 1 << 6;
inline constexpr HXEditToolbarType HXEditToolbarTypeFilter = 1 << 7;
inline constexpr HXEditToolbarType HXEditToolbarTypeRate = 1 << 8;
