#pragma once
// What a photo-library fetch keeps and in which order: a predicate on "mediaType" and sort
// descriptors on "creationDate"; without descriptors the library's own order (creation date,
// then addition). A plain value: any thread.
#include <optional>
#include <vector>

#include "platform/foundation/NSPredicate.h"

struct PHFetchOptions {
  std::optional<NSPredicate> predicate;
  std::vector<NSSortDescriptor> sortDescriptors;
};
