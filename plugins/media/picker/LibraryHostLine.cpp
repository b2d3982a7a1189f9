/*
 * Puts the request under the key "library", ready to send as a line.
 */
#include "plugins/media/picker/LibraryHostLine.h"

nlohmann::json library(const nlohmann::json& what) { return {{"library", what}}; }
