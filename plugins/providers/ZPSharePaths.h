#pragma once
// Files and addresses that share messages name: page paths, "file://" URLs and http(s)
// addresses. Pages are untrusted, so a file is read only inside the file feature's read
// roots (links resolved). Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLRCoreApp;
class QLRCoreAppFrame;

// Whether `path` is an http(s) address rather than a file.
bool isRemoteSharePath(const std::string& path);
// http(s) and file URLs as they are; any other page path mapped against the frame's base URL
// to a file URL; none when it maps to nothing.
std::optional<std::string> shareURLWithPath(const std::string& path, const std::shared_ptr<QLRCoreAppFrame>& frame,
                                            const QLRCoreApp& app);
// The whole file a page path or file URL names, when pages may read it; none for remote
// addresses, files outside the read roots and files that cannot be read.
std::optional<std::vector<uint8_t>> readSharedFile(const std::string& path, const std::shared_ptr<QLRCoreAppFrame>& frame,
                                                   const QLRCoreApp& app);
