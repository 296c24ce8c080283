#include "construction/ConstructionScript.h"

void ConstructionScript::gridSetup() {}
void ConstructionScript::readGridImg(const eng::Image&) {}
std::optional<float> ConstructionScript::groundHeight(float x, float z) const { return terrain.heightAt(x, z); }
std::string ConstructionScript::mapCityName(const std::string& cityName) { return cityName; }
bool ConstructionScript::loadCityMap(const std::string&) { return false; }
void ConstructionScript::loadCityModel(const std::string&) {}
void ConstructionScript::registerGridConsole(eng::Registry&) {}
void ConstructionScript::addGridFields(eng::Json&) const {}
eng::Json ConstructionScript::tileGridJson() const { return eng::Json::array(); }
