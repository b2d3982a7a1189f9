#pragma once
// The cells of a list or grid view: those on screen by index path, and a pool by reuse
// identifier for those that went off screen. The table and collection views own one each.
// Main thread only.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NSIndexPath.h"

template <class Cell>
class UICellReuse {
 public:
  using CellFactory = std::function<std::shared_ptr<Cell>()>;

  void registerClass(CellFactory factory, const std::string& identifier) { factories_[identifier] = std::move(factory); }

  // A pooled cell, prepared for reuse, or null.
  std::shared_ptr<Cell> dequeuePooled(const std::string& identifier) {
    auto& pool = pool_[identifier];
    if (pool.empty()) return nullptr;
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }

  // A pooled cell, else one from the registered factory, else `fallback()`; tagged with the identifier.
  std::shared_ptr<Cell> dequeue(const std::string& identifier, const std::function<std::shared_ptr<Cell>()>& fallback) {
    if (auto cell = dequeuePooled(identifier)) return cell;
    auto it = factories_.find(identifier);
    auto cell = it != factories_.end() && it->second ? it->second() : nullptr;
    if (!cell) cell = fallback();
    cell->setReuseIdentifier(identifier);
    return cell;
  }

  // The cell at `path` leaves the screen for the pool.
  void recycle(const NSIndexPath& path) {
    auto it = visible_.find(path);
    if (it == visible_.end()) return;
    auto cell = it->second;
    visible_.erase(it);
    cell->removeFromSuperview();
    pool_[cell->reuseIdentifier()].push_back(cell);
  }
  // The cell at `path` leaves the screen without going to the pool (a deleted row's cell).
  std::shared_ptr<Cell> take(const NSIndexPath& path) {
    auto it = visible_.find(path);
    if (it == visible_.end()) return nullptr;
    auto cell = it->second;
    visible_.erase(it);
    return cell;
  }
  // The cells that left the screen, with the paths they had.
  using Left = std::vector<std::pair<NSIndexPath, std::shared_ptr<Cell>>>;
  Left recycleAll() { return recycleAllBut({}); }
  // Recycles every cell whose path is not in `wanted` (sorted).
  Left recycleAllBut(const std::vector<NSIndexPath>& wanted) {
    Left leaving;
    for (const auto& [path, cell] : visible_)
      if (!std::binary_search(wanted.begin(), wanted.end(), path)) leaving.emplace_back(path, cell);
    for (const auto& left : leaving) recycle(left.first);
    return leaving;
  }

  void show(const NSIndexPath& path, std::shared_ptr<Cell> cell) { visible_[path] = std::move(cell); }
  // The cell on screen at `path`, or null.
  std::shared_ptr<Cell> cellAt(const NSIndexPath& path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
  }
  std::optional<NSIndexPath> pathOf(const Cell& cell) const {
    for (const auto& [path, c] : visible_)
      if (c.get() == &cell) return path;
    return std::nullopt;
  }
  // In index path order.
  std::vector<std::shared_ptr<Cell>> cells() const {
    std::vector<std::shared_ptr<Cell>> out;
    for (const auto& [path, cell] : visible_) out.push_back(cell);
    return out;
  }
  std::vector<NSIndexPath> paths() const {
    std::vector<NSIndexPath> out;
    for (const auto& [path, cell] : visible_) out.push_back(path);
    return out;
  }

 private:
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
  std::map<NSIndexPath, std::shared_ptr<Cell>> visible_;
};
