#pragma once
// The saved records as JSON, expanded from the save's own field tables (SaveFormat.cpp):
// every saved field by its own name, in table order, enumerations as numbers, a building held
// elsewhere by its id. The console's dumps print records through these, so a field added to
// a record's table is in its dump too; a dump adds by hand only what is not saved.
#include "engine/Json.h"

class Items;
class LocalBuilding;
class FireSpot;
class ConflictData;
class Interraction;
class City;
class Campaign;
class Episode;
class Goal;
class EpisodeModifier;

namespace saves {

eng::Json toJson(const Items& r);
eng::Json toJson(const LocalBuilding& r);
eng::Json toJson(const FireSpot& r);
eng::Json toJson(const ConflictData& r);
eng::Json toJson(const Interraction& r);
eng::Json toJson(const City& r);
eng::Json toJson(const Campaign& r);
eng::Json toJson(const Episode& r);
eng::Json toJson(const Goal& r);
eng::Json toJson(const EpisodeModifier& r);

}  // namespace saves
