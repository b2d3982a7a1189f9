#pragma once
// How the process keeps memory that video work frees. Each video frame passes through
// several picture buffers of a few megabytes; by default the C library hands such blocks
// back to the kernel as they are freed, so the next frame's buffers fault in fresh zeroed
// pages again, which costs more than the pixel work. Called once at the start of a process
// that edits or exports video (the app and the benchmarks), before its threads start.
#include <functional>

// Serves picture buffers up to 32 MB from the heap and keeps up to 256 MB of freed heap
// for reuse instead of returning it to the kernel on each free; every thread shares the one
// heap, so a release reaches all of it.
void MediaMemoryKeepFreedFrames();

// Hands the freed heap kept for the frames back to the kernel, and takes back the huge-page
// advice that freed blocks left on it.
// Called when a piece of video work ends (an export), so what one export kept does not
// stay on top of the next one's peak. Any thread; takes a few milliseconds.
void MediaMemoryReleaseFreedFrames();
// Runs `teardown`, which lets go of a piece of video work (its reader, writer, codecs and
// frames), with the heap returning freed memory at once, then releases as above. Any thread.
void MediaMemoryReleaseFreedFrames(const std::function<void()>& teardown);
