/*
 * Maps the class name stored in a track to the static function that redraws it, through a fixed
 * table built on the first call. HXBrush::drawLayerWithTrackDict asks here and calls the result,
 * so a kind missing from the table cannot be replayed.
 */
#include "editor/photo/brushes/HXBrushKinds.h"

#include <map>

#include "editor/photo/brushes/HXBlurryBrush.h"
#include "editor/photo/brushes/HXChalkBrush.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXFluorescentBrush.h"
#include "editor/photo/brushes/HXHighlightBrush.h"
#include "editor/photo/brushes/HXMosaicBrush.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/brushes/HXSmearBrush.h"
#include "editor/photo/brushes/HXStampBrush.h"

// HXBrush itself must stay out of the table: its drawLayerWithTrackDict looks names up here, so an
// entry pointing back to it would recurse without end.
HXBrushReplay HXBrushReplayForClassName(const std::string& className) {
  // The chalk brush replays as the paint brush does: its track carries the tinted colour.
  static const std::map<std::string, HXBrushReplay> kinds = {
      {"HXPaintBrush", &HXPaintBrush::drawLayerWithTrackDict},
      {"HXChalkBrush", &HXPaintBrush::drawLayerWithTrackDict},
      {"HXFluorescentBrush", &HXFluorescentBrush::drawLayerWithTrackDict},
      {"HXHighlightBrush", &HXHighlightBrush::drawLayerWithTrackDict},
      {"HXBlurryBrush", &HXBlurryBrush::drawLayerWithTrackDict},
      {"HXMosaicBrush", &HXMosaicBrush::drawLayerWithTrackDict},
      {"HXStampBrush", &HXStampBrush::drawLayerWithTrackDict},
      {"HXSmearBrush", &HXSmearBrush::drawLayerWithTrackDict},
      {"HXEraserBrush", &HXEraserBrush::drawLayerWithTrackDict},
  };
  auto it = kinds.find(className);
  // The match is exact and case-sensitive, and the caller has to test for null before calling.
  return it == kinds.end() ? nullptr : it->second;
}
