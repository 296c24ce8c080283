/*
 * Answers height queries from a base level overlaid with rectangles, and converts that description
 * to and from JSON. Reading fills a temporary Terrain and moves it into place only after the last
 * check has passed, so a failed read leaves the current surface as it was. Writing emits the same
 * keys that reading looks up.
 */
#include "construction/Terrain.h"

#include "engine/Json.h"

std::optional<float> Terrain::heightAt(float x, float z) const {
    // Written as a negated inclusion so that a NaN coordinate, which fails every comparison,
    // counts as a miss.
    if (!(x >= minX && x <= maxX && z >= minZ && z <= maxZ)) return std::nullopt;
    // Searched from the back so the last listed match wins: overlapping rectangles of heights 1
    // and 3, in that order, give 3.
    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
        if (x >= it->x0 && x < it->x1 && z >= it->z0 && z < it->z1) return it->h;
    return baseHeight;
}

Terrain Terrain::flat(float h, float extent) {
    Terrain t;
    t.baseHeight = h;
    t.minX = t.minZ = -extent;
    t.maxX = t.maxZ = extent;
    return t;
}

namespace {

bool number(const eng::Json& obj, const char* key, float& out, std::string* why) {
    const eng::Json* v = obj.find(key);
    if (!v || !v->isNumber()) {
        if (why) *why = std::string("missing number ") + key;
        return false;
    }
    out = static_cast<float>(v->asDouble());
    return true;
}

}  // namespace

bool Terrain::fromJson(const std::string& text, std::string* why) {
    eng::Json j;
    if (!eng::Json::parse(text, j, why) || !j.isObject()) {
        // A reason already in the string is kept, so the caller should pass it in empty.
        if (why && why->empty()) *why = "not a JSON object";
        return false;
    }
    Terrain t;
    if (!number(j, "baseHeight", t.baseHeight, why) || !number(j, "minX", t.minX, why) ||
        !number(j, "minZ", t.minZ, why) || !number(j, "maxX", t.maxX, why) || !number(j, "maxZ", t.maxZ, why))
        return false;
    // Equal bounds pass, since heightAt includes both edges.
    if (t.minX > t.maxX || t.minZ > t.maxZ) {
        if (why) *why = "empty extent";
        return false;
    }
    if (const eng::Json* rs = j.find("rects")) {
        if (!rs->isArray()) {
            if (why) *why = "rects is not a list";
            return false;
        }
        for (const eng::Json& r : rs->items()) {
            TerrainRect tr;
            if (!r.isObject() || !number(r, "x0", tr.x0, why) || !number(r, "z0", tr.z0, why) ||
                !number(r, "x1", tr.x1, why) || !number(r, "z1", tr.z1, why) || !number(r, "h", tr.h, why))
                return false;
            t.rects.push_back(tr);
        }
    }
    *this = std::move(t);
    return true;
}

std::string Terrain::toJson() const {
    eng::Json j = eng::Json::object();
    j.set("baseHeight", baseHeight);
    j.set("minX", minX);
    j.set("minZ", minZ);
    j.set("maxX", maxX);
    j.set("maxZ", maxZ);
    eng::Json rs = eng::Json::array();
    for (const TerrainRect& r : rects) {
        eng::Json o = eng::Json::object();
        o.set("x0", r.x0);
        o.set("z0", r.z0);
        o.set("x1", r.x1);
        o.set("z1", r.z1);
        o.set("h", r.h);
        rs.push(o);
    }
    j.set("rects", rs);
    return j.dump();
}
