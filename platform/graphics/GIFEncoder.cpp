/*
 * Writes the frames into a byte vector through giflib's write callback. The images are checked and
 * the screen size found first, then come the header, the optional loop block, and per frame a
 * control block, image descriptor and pixel rows. A failure clears ok, which skips the later
 * writing steps, and the result is then empty.
 */
#include "platform/graphics/GIFEncoder.h"

#include <algorithm>

#include <gif_lib.h>

namespace {
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

bool putLoop(GifFileType* gif, int64_t loopCount) {
  // Goes out as two bytes, low one first: 300 is 0x012C, sent as 2C 01. Counts above 65535 are
  // held there, and negatives become 0.
  const uint16_t loops = uint16_t(std::clamp<int64_t>(loopCount, 0, 0xFFFF));
  const unsigned char sub[3] = {1, uint8_t(loops & 0xFF), uint8_t(loops >> 8)};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, sub) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Pixels at most half opaque become the transparent entry, the last of the palette.
bool putFrame(GifFileType* gif, const GIFFrame& frame) {
  const CGImage& image = *frame.image;
  const std::vector<uint8_t>& pixels = image.pixels();
  const size_t count = size_t(image.width()) * image.height();
  std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
  bool transparent = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &pixels[i * 4];
    red[i] = p[0], green[i] = p[1], blue[i] = p[2];
    transparent = transparent || p[3] < 128;
  }
  ColorMapObject* palette = GifMakeMapObject(256, nullptr);
  if (!palette) return false;
  // With see-through pixels the quantizer gets 255 colours, leaving entry 255 free for them.
  int colors = transparent ? 255 : 256;
  bool ok = GifQuantizeBuffer(unsigned(image.width()), unsigned(image.height()), &colors, red.data(), green.data(),
                              blue.data(), indices.data(), palette->Colors) == GIF_OK;
  GraphicsControlBlock control{};
  control.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = std::clamp(frame.delayHundredths, 0, 0xFFFF);
  control.TransparentColor = transparent ? 255 : NO_TRANSPARENT_COLOR;
  // Done after quantizing, which writes an index for each pixel and would overwrite these.
  if (transparent)
    for (size_t i = 0; i < count; ++i)
      if (pixels[i * 4 + 3] < 128) indices[i] = 255;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK &&
       EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, palette) == GIF_OK;
  for (int y = 0; ok && y < image.height(); ++y)
    ok = EGifPutLine(gif, &indices[size_t(y) * image.width()], image.width()) == GIF_OK;
  // The library keeps its own copy of the palette. This is reached on failure too, as no step
  // since its creation returns early.
  GifFreeMapObject(palette);
  return ok;
}
}  // namespace

std::vector<uint8_t> encodeGIF(const std::vector<GIFFrame>& frames, std::optional<int64_t> loopCount) {
  if (frames.empty()) return {};
  int width = 0, height = 0;
  // The screen must hold each frame: 100 by 50 and 60 by 80 give 100 by 80.
  for (const auto& f : frames) {
    if (!f.image) return {};
    width = std::max(width, f.image->width()), height = std::max(height, f.image->height());
  }
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendBytes, &error);
  if (!gif) return {};
  // Set before the screen descriptor, whose call writes the version out.
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
  if (ok && loopCount) ok = putLoop(gif, *loopCount);
  for (const auto& f : frames) ok = ok && putFrame(gif, f);
  // The close comes first in the condition so that it runs, and frees gif, even after a failure.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  return ok ? out : std::vector<uint8_t>{};
}
