/*
 * Passes the request on to VNTestMedia, which makes the picture in black.
 */
#include "plugins/core/file/ImageFixtures.h"

#include "platform/testing/VNTestMedia.h"

std::vector<uint8_t> makeTestImage(int width, int height, const std::string& format, int orientation) {
  return VNTestMedia::blackPicture(width, height, format, orientation);
}
