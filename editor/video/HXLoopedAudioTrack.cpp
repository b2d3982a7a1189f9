/*
 * Lays an audio file on a new composition track, once or repeated, and cuts the last piece to the
 * wanted length. The checks come before the track is added, so a refused file leaves no empty
 * track behind.
 */
#include "editor/video/HXLoopedAudioTrack.h"

#include <cmath>

#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVURLAsset.h"

std::shared_ptr<AVMutableCompositionTrack> HXInsertLoopedAudio(AVMutableComposition& composition,
                                                              const std::string& url, const CMTime& length) {
  if (!CMTIME_IS_NUMERIC(length) || length <= kCMTimeZero) return nullptr;
  auto file = AVURLAsset::URLAssetWithURL(url);
  // A returned error means the file could not be loaded.
  if (file->loadSynchronously()) return nullptr;
  const auto sounds = file->tracksWithMediaType(AVMediaTypeAudio);
  const CMTime fileLength = file->duration();
  if (sounds.empty() || !CMTIME_IS_NUMERIC(fileLength) || fileLength <= kCMTimeZero) return nullptr;
  const AVAssetTrack& sound = sounds.front();

  CMTimeRange piece{kCMTimeZero, fileLength};
  int64_t repeats = 0;
  if (fileLength > length) piece.duration = length;
  // For 10 s from a 4 s file, ceil(2.5) - 1 gives 2 repeats: a whole one at 4 s and 2 s at 8 s.
  if (piece.duration < length)
    repeats = static_cast<int64_t>(std::ceil(CMTimeGetSeconds(length) / CMTimeGetSeconds(fileLength))) - 1;

  auto track = composition.addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
  if (!track) return nullptr;
  track->setPreferredTransform(sound.preferredTransform);
  track->insertTimeRange(piece, sound, kCMTimeZero);
  CMTime at = kCMTimeZero;
  for (int64_t i = 0; i < repeats; ++i) {
    at = CMTimeAdd(at, piece.duration);
    const bool last = i == repeats - 1;
    const CMTimeRange range = last ? CMTimeRange{kCMTimeZero, CMTimeSubtract(length, at)} : piece;
    // Rounding can count one repeat too many; nothing is left for it, so it is skipped.
    if (range.duration > kCMTimeZero) track->insertTimeRange(range, sound, at);
  }
  return track;
}
