#include "construction/LbSlabs.h"

thread_local LbSlabs::Freed LbSlabs::freed;
thread_local bool LbSlabs::threadDone = false;

namespace {
// The slabs of the records this thread makes one at a time (placing, upgrading). A reader of
// saves has slabs of its own.
LbSlabs& madeSlabs() {
    thread_local LbSlabs slabs;
    return slabs;
}
}  // namespace

LbPtr newLocalBuilding() {
    return std::allocate_shared<LocalBuilding>(SlabAlloc<LocalBuilding, madeSlabs>());
}
