#pragma once
// For tests: a rendered picture against a reference PNG kept beside the test. Run with
// VEXO_UPDATE_SNAPSHOTS=1 to write new references after a deliberate change, look at
// them, and keep them. Main thread, like the renderer.
#include <string>

class CGImage;

// Share of pixels whose channels differ by more than `tolerance`; 1 when sizes differ.
double UISnapshotDifferingShare(const CGImage& a, const CGImage& b, int tolerance);
// The share against the reference at `path` (relative to the test's folder); 1 when there
// is no reference. With VEXO_UPDATE_SNAPSHOTS set, writes `image` there first.
double UISnapshotDifferingShareFromReference(const CGImage& image, const std::string& path, int tolerance);
