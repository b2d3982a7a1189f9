#pragma once
// Private to platform/media: drawing a pixel buffer into another through an affine transform.
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CVPixelBuffer.h"

// Draws `source` into `target` of the same pixel format: each target pixel shows the source
// point that the transform carries onto it; pixels nothing maps to are left as they are.
// BGRA goes through any transform; 4:2:0 only through those drawsBiPlanarThrough accepts
// (luma placed as BGRA pixels are, each CbCr pair moved whole with its 2x2 block of luma),
// and other formats or transforms draw nothing.
void drawPixelBuffer(const CVPixelBuffer& source, const CGAffineTransform& transform, CVPixelBuffer& target);
// Whether drawPixelBuffer draws 4:2:0 through `transform`: quarter turns and flips moving
// pixels by even steps, which carry every 2x2 block onto one, so the planes are turned as
// they are (the chroma samples then sit where the turn puts them, not where a new
// subsampling would).
bool drawsBiPlanarThrough(const CGAffineTransform& transform);
