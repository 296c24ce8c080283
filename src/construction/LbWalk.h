#pragma once
// A walk over a list of building records that reads the list's bounds once. The monthly walks
// store bytes into records, and the compiler must assume that any such store may have changed
// the vector itself, reading its start and end again after each one; a walk reads them again
// only after a step that may really change the list (`reread`).
#include <cstddef>
#include <vector>

#include "construction/Building.h"

class LbWalk {
  public:
    explicit LbWalk(const std::vector<LbPtr>& list) : list_(list) { reread(); }

    // After any step that may add, remove or reorder records.
    void reread() {
        at_ = list_.data();
        n_ = list_.size();
    }
    size_t size() const { return n_; }
    const LbPtr& ptr(size_t i) const { return at_[i]; }
    // A held copy of the record's pointer, for a step that may change the list under it.
    LbPtr hold(size_t i) const { return at_[i]; }
    LocalBuilding& operator[](size_t i) const { return *at_[i]; }

  private:
    const std::vector<LbPtr>& list_;
    const LbPtr* at_ = nullptr;
    size_t n_ = 0;
};
