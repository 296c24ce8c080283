/*
 * Hands the popup's building to ConstructionScript for collecting, if both exist.
 */
#include "citylife/BldPopLocal.h"

#include "construction/ConstructionScript.h"

void BldPopLocal::collect() {
    if (lb && ConstructionScript::r) ConstructionScript::r->collect(lb);
}
