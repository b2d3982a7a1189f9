/*
 * Turns encoded bytes, files and bundle names into images, and images back into PNG or JPEG bytes.
 * Loading runs down one chain: a name becomes a path, a path gives bytes and a scale, and the
 * bytes decode to frames that are wrapped with their orientation. The stored bitmap stays as
 * decoded; the orientation takes effect when a size is asked for or when upright pixels are needed
 * to draw or encode. A load that fails comes back as null.
 */
#include "platform/ui/UIImage.h"

#include <numeric>
#include <regex>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIGraphics.h"

UIImageOrientation UIImageOrientationFromEXIF(int exif) {
  switch (exif) {
    case 2: return UIImageOrientation::UpMirrored;
    case 3: return UIImageOrientation::Down;
    case 4: return UIImageOrientation::DownMirrored;
    case 5: return UIImageOrientation::LeftMirrored;
    case 6: return UIImageOrientation::Right;
    case 7: return UIImageOrientation::RightMirrored;
    case 8: return UIImageOrientation::Left;
    default: return UIImageOrientation::Up;
  }
}

// The inverse of the switch above, so the two must change together: 6 gives Right and Right gives
// 6. An out-of-range 0 does not survive the trip, since it reads as Up and comes back as 1.
int UIImageOrientationToEXIF(UIImageOrientation o) {
  switch (o) {
    case UIImageOrientation::UpMirrored: return 2;
    case UIImageOrientation::Down: return 3;
    case UIImageOrientation::DownMirrored: return 4;
    case UIImageOrientation::LeftMirrored: return 5;
    case UIImageOrientation::Right: return 6;
    case UIImageOrientation::RightMirrored: return 7;
    case UIImageOrientation::Left: return 8;
    default: return 1;
  }
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::vector<uint8_t>& data, double scale) {
  auto decoded = ::CGImage::decode(data, true);
  if (!decoded || decoded->frames.empty()) return nullptr;
  const auto orientation = UIImageOrientationFromEXIF(decoded->exifOrientation);
  // One frame makes a still image: images() stays empty and the decoded duration is dropped.
  if (decoded->frames.size() == 1) return imageWithCGImage(decoded->frames[0], scale, orientation);
  std::vector<std::shared_ptr<UIImage>> frames;
  for (auto& f : decoded->frames) frames.push_back(imageWithCGImage(f, scale, orientation));
  auto image = animatedImageWithImages(frames, std::accumulate(decoded->durations.begin(), decoded->durations.end(), 0.0));
  // The line above passes only the sum, so frames of 0.1 and 0.3 seconds give a round of 0.4; the
  // uneven split is kept here.
  image->frameDurations_ = decoded->durations;
  return image;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
  // A stream would throw on a folder and wait on a fifo: the one reader refuses both.
  auto data = readFileBytes(path);
  if (!data) return nullptr;
  static const std::regex scaled(R"(@([23])x\.[A-Za-z0-9]+$)");
  std::smatch m;
  double scale = std::regex_search(path, m, scaled) ? std::stod(m[1]) : 1;
  return imageWithData(*data, scale);
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  const auto dot = name.rfind('.');
  // A dot in first place does not start an extension, so ".icon" is looked up whole with type
  // "png".
  const bool typed = dot != std::string::npos && dot > 0;
  const std::string base = typed ? name.substr(0, dot) : name, type = typed ? name.substr(dot + 1) : "png";
  // A file that is found but does not decode falls through to the next suffix.
  for (const char* suffix : {"@3x", "@2x", ""})
    if (auto path = NSBundle::mainBundle().pathForResource(base + suffix, type))
      if (auto image = imageWithContentsOfFile(*path)) return image;
  return nullptr;
}

void UIImage::drawInRect(const CGRect& rect) const {
  auto* context = UIGraphicsGetCurrentContext();
  auto pixels = uprightCGImage();
  if (context && pixels) context->drawImage(*pixels, rect);
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(std::shared_ptr<const ::CGImage> image, double scale,
                                                   UIImageOrientation orientation) {
  if (!image) return nullptr;
  return std::make_shared<UIImage>(std::move(image), scale, orientation);
}

std::shared_ptr<UIImage> UIImage::animatedImageWithImages(const std::vector<std::shared_ptr<UIImage>>& images,
                                                          double duration) {
  std::vector<std::shared_ptr<UIImage>> frames;
  for (const auto& i : images)
    if (i && i->cgImage_) frames.push_back(i);
  if (frames.empty()) return nullptr;
  // The animation borrows the first usable frame's bitmap, scale and orientation, so size() and
  // drawInRect() answer for that frame.
  auto out = std::make_shared<UIImage>(frames[0]->cgImage_, frames[0]->scale_, frames[0]->orientation_);
  out->images_ = std::move(frames);
  out->duration_ = duration;
  return out;
}

// A quarter turn swaps the sides: 40 by 30 pixels at scale 2 is 20 by 15 points, and 15 by 20 when
// the orientation is Right. The division is sound because the constructor turns a scale not above
// 0 into 1.
CGSize UIImage::size() const {
  if (!cgImage_) return CGSizeZero;
  double w = cgImage_->width() / scale_, h = cgImage_->height() / scale_;
  switch (orientation_) {
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored: return {h, w};
    default: return {w, h};
  }
}

std::shared_ptr<const ::CGImage> UIImage::uprightCGImage() const {
  if (!cgImage_) return nullptr;
  if (orientation_ == UIImageOrientation::Up) return cgImage_;
  return cgImage_->upright(UIImageOrientationToEXIF(orientation_));
}

std::vector<uint8_t> UIImagePNGRepresentation(const UIImage& image) {
  auto pixels = image.uprightCGImage();
  return pixels ? pixels->pngData() : std::vector<uint8_t>{};
}

std::vector<uint8_t> UIImageJPEGRepresentation(const UIImage& image, double compressionQuality) {
  auto pixels = image.uprightCGImage();
  return pixels ? pixels->jpegData(std::clamp(compressionQuality, 0.0, 1.0)) : std::vector<uint8_t>{};
}
