// A table of up to N entries whose storage is reserved from the system when
// the first entry is reached and whose entries come into being, zeroed, as
// they are first reached. A problem thus touches only the memory of the
// entries it uses, while the table reads as a fixed zeroed table of N: an
// entry keeps its value until it is rewritten, and one never written reads
// as zero. The storage never moves once reserved, so references to entries
// stay valid.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace korven {

template <class T, size_t N>
class GrowingTable {
 public:
  GrowingTable() = default;
  GrowingTable(const GrowingTable& other) { *this = other; }
  GrowingTable(GrowingTable&&) noexcept = default;
  GrowingTable& operator=(const GrowingTable& other) {
    if (this != &other) {
      if (!other.v_.empty() && v_.capacity() < N) v_.reserve(N);
      v_ = other.v_;
    }
    return *this;
  }
  GrowingTable& operator=(GrowingTable&&) noexcept = default;

  T& operator[](size_t i) {
    assert(i < N);
    if (i >= v_.size()) grow(i + 1);
    return v_[i];
  }
  const T& operator[](size_t i) const {
    assert(i < N);
    return i < v_.size() ? v_[i] : zero();
  }
  static constexpr size_t size() { return N; }

  // Equal as fixed tables: entries not yet reached count as zero.
  friend bool operator==(const GrowingTable& a, const GrowingTable& b) {
    const size_t n = a.v_.size() > b.v_.size() ? a.v_.size() : b.v_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }
  friend bool operator!=(const GrowingTable& a, const GrowingTable& b) { return !(a == b); }

 private:
  void grow(size_t n) {
    if (v_.capacity() < N) v_.reserve(N);
    v_.resize(n);
  }
  static const T& zero() {
    static const T z{};
    return z;
  }

  std::vector<T> v_;  // entries 0..size()-1 reached so far; room for N
};

}  // namespace korven
