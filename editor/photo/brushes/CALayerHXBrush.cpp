/*
 * Keeps an integer beside a layer, in one process-wide weak-keyed table that the reader and the
 * writer share; a null layer reads 0 and ignores writes.
 */
#include "editor/photo/brushes/CALayerHXBrush.h"

#include "platform/foundation/NSMapTable.h"
#include "platform/ui/CALayer.h"

namespace {
// Weak keys: a level goes with its layer.
NSMapTable<CALayer, int64_t>& levels() {
  static NSMapTable<CALayer, int64_t> table;
  return table;
}
}  // namespace

int64_t hx_level(const std::shared_ptr<CALayer>& layer) {
  auto level = layer ? levels().objectForKey(layer) : nullptr;
  return level ? *level : 0;
}

void setHx_level(const std::shared_ptr<CALayer>& layer, int64_t level) {
  if (layer) levels().setObject(std::make_shared<int64_t>(level), layer);
}
