#pragma once
// A vector of doubles as image filters take it (a centre, a colour, a rectangle). A plain
// value; any thread.
#include <cstddef>
#include <initializer_list>
#include <vector>

class CIVector {
 public:
  CIVector() = default;
  CIVector(std::initializer_list<double> values) : values_(values) {}
  static CIVector vectorWithValues(const double* values, size_t count) { return CIVector(values, count); }

  size_t count() const { return values_.size(); }
  // 0 past the end, as the platform answers.
  double valueAtIndex(size_t index) const { return index < values_.size() ? values_[index] : 0; }
  double X() const { return valueAtIndex(0); }
  double Y() const { return valueAtIndex(1); }
  double Z() const { return valueAtIndex(2); }
  double W() const { return valueAtIndex(3); }
  const std::vector<double>& values() const { return values_; }
  bool operator==(const CIVector&) const = default;

 private:
  CIVector(const double* values, size_t count) : values_(values, values + count) {}
  std::vector<double> values_;
};
