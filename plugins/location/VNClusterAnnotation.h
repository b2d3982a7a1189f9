#pragma once
// A cluster of clustering markers on the map: its own annotation at the members' mean, with
// a count and, by default, a translucent 40-point disc showing the count (its marker model's
// label). Ids come from one process-wide counter shared by every map. Two clusters are equal
// when their "%.5F%.5F%ld" texts of centre and count are. Main thread or the map queue, one
// at a time (the member list is filled in on first use).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugins/location/VNAMapMarker.h"

class VNClusterAnnotation : public VNAMapMarker {
 public:
  static constexpr int64_t kFirstClusterId = 16140289;
  using RandomSource = std::function<uint32_t()>;

  // initWithCoordinate:count:
  VNClusterAnnotation(CLLocationCoordinate2D coordinate, int64_t count);
  static std::shared_ptr<VNClusterAnnotation> initWithCoordinate(CLLocationCoordinate2D coordinate, int64_t count) {
    return std::make_shared<VNClusterAnnotation>(coordinate, count);
  }

  int64_t clusterId() const { return clusterId_; }
  int64_t count() const { return count_; }
  // Also the label's text.
  void setCount(int64_t count);
  std::vector<std::shared_ptr<VNAMapMarker>>& markers() {
    takeRuns();
    return markers_;
  }
  const std::vector<std::shared_ptr<VNAMapMarker>>& markers() const {
    takeRuns();
    return markers_;
  }
  // The members become the runs [first, last) of `list`, in order, copied into markers() only
  // when it is first asked for: a query hands a cluster of a million markers over at once.
  using MemberList = std::vector<std::shared_ptr<VNAMapMarker>>;
  void setMemberRuns(std::shared_ptr<const MemberList> list, std::vector<std::pair<uint32_t, uint32_t>> runs);
  size_t memberCount() const;
  // The first member, or none.
  std::shared_ptr<VNAMapMarker> firstMember() const;
  // The count label of the default look; the marker model's alpha becomes 1.
  void configDefaultStyles();

  // The text equality and the hash are taken from.
  std::string equalityKey() const;
  size_t hash() const;
  bool isEqual(const VNClusterAnnotation& other) const { return equalityKey() == other.equalityKey(); }

  // The source of the id steps (uniform 32-bit values); null puts the phone's back.
  static void setRandomSource(RandomSource source);

 private:
  void takeRuns() const;

  int64_t clusterId_;
  int64_t count_ = 0;
  mutable MemberList markers_;
  mutable std::shared_ptr<const MemberList> runList_;  // with runs_: members not yet in markers_
  mutable std::vector<std::pair<uint32_t, uint32_t>> runs_;
};

// For sets and maps of clusters by equality.
struct VNClusterAnnotationHash {
  size_t operator()(const std::shared_ptr<VNClusterAnnotation>& c) const { return c ? c->hash() : 0; }
};
struct VNClusterAnnotationEqual {
  bool operator()(const std::shared_ptr<VNClusterAnnotation>& a, const std::shared_ptr<VNClusterAnnotation>& b) const {
    return a && b ? a->isEqual(*b) : a == b;
  }
};
