/*
 * Gives a map cluster its id, its count label and a member list that is copied only when needed.
 * Construction sets the marker model before styling it, because the style step writes into that
 * model. Members may arrive as index ranges over a shared list; reading the markers flattens them,
 * while the member count and first member come straight from the ranges. The id counter and random
 * source are process-wide, the rest is per cluster.
 */
#include "plugins/location/VNClusterAnnotation.h"

#include <atomic>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/device/RandomSource.h"
#include "platform/pageengine/WXConvert.h"
#include "plugins/location/VNMapMarkerModel.h"

namespace {
std::atomic<int64_t> lastClusterId{VNClusterAnnotation::kFirstClusterId};

std::mutex& randomMutex() {
  static std::mutex mutex;
  return mutex;
}

VNClusterAnnotation::RandomSource& randomSource() {
  static VNClusterAnnotation::RandomSource source;
  return source;
}

uint32_t nextRandom() {
  // Copied under the lock but called after its release, so a source may itself call
  // setRandomSource without deadlock.
  VNClusterAnnotation::RandomSource source;
  {
    std::lock_guard lock(randomMutex());
    source = randomSource();
  }
  return source ? source() : arc4random();
}

int64_t nextClusterId() {
  // The step is 1 to 10: a random 27 gives 8. fetch_add returns the old value, so adding the step
  // yields an id no concurrent caller shares.
  const int64_t step = static_cast<int64_t>(nextRandom() % 10) + 1;
  return lastClusterId.fetch_add(step) + step;
}

const UIColor& clusterColor() {
  static const UIColor color = WXConvert::UIColor("#90A485").value_or(UIColor::grayColor());
  return color;
}
}  // namespace

VNClusterAnnotation::VNClusterAnnotation(CLLocationCoordinate2D coordinate, int64_t count)
    : clusterId_(nextClusterId()) {
  auto model = std::make_shared<VNMapMarkerModel>();
  model->coordinate = coordinate;
  setMarkerModel(std::move(model));
  setCoordinate(coordinate);
  count_ = count;
  // A negative count cast to size_t would ask for a huge reservation.
  markers_.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  configDefaultStyles();
}

void VNClusterAnnotation::setRandomSource(RandomSource source) {
  std::lock_guard lock(randomMutex());
  randomSource() = std::move(source);
}

void VNClusterAnnotation::setCount(int64_t count) {
  count_ = count;
  if (auto model = markerModel(); model && model->labelModel) model->labelModel->content = std::to_string(count);
}

void VNClusterAnnotation::configDefaultStyles() {
  auto label = std::make_shared<VNMapLabelModel>();
  label->content = std::to_string(count_);
  label->color = UIColor::whiteColor();
  label->bgColor = clusterColor();
  label->textAlign = 1;
  label->fontSize = 16;
  label->width = 40;
  label->height = label->width;
  label->borderRadius = label->width / 2;
  label->alpha = 0.7;
  auto model = markerModel();
  model->labelModel = std::move(label);
  model->alpha = 1;
}

void VNClusterAnnotation::setMemberRuns(std::shared_ptr<const MemberList> list,
                                        std::vector<std::pair<uint32_t, uint32_t>> runs) {
  markers_.clear();
  runList_ = std::move(list);
  runs_ = std::move(runs);
  if (!runList_) runs_.clear();
}

// Runs [2,5) and [8,10) append five members. Each run needs first <= last, as the unsigned
// difference would wrap. Dropping the list makes later calls return at once.
void VNClusterAnnotation::takeRuns() const {
  if (!runList_) return;
  size_t total = markers_.size();
  for (const auto& [first, last] : runs_) total += last - first;
  markers_.reserve(total);
  for (const auto& [first, last] : runs_)
    markers_.insert(markers_.end(), runList_->begin() + first, runList_->begin() + last);
  runList_.reset();
  runs_.clear();
}

size_t VNClusterAnnotation::memberCount() const {
  size_t total = markers_.size();
  if (runList_)
    for (const auto& [first, last] : runs_) total += last - first;
  return total;
}

std::shared_ptr<VNAMapMarker> VNClusterAnnotation::firstMember() const {
  if (!markers_.empty()) return markers_.front();
  for (const auto& [first, last] : runs_)
    if (runList_ && first < last) return (*runList_)[first];
  return nullptr;
}

// Changing the count or coordinate changes the hash, so do neither while the cluster is a key in a
// hashed container.
std::string VNClusterAnnotation::equalityKey() const {
  const CLLocationCoordinate2D c = coordinate();
  return fmt::format("{:.5F}{:.5F}{}", c.latitude, c.longitude, count_);
}

size_t VNClusterAnnotation::hash() const { return std::hash<std::string>{}(equalityKey()); }
