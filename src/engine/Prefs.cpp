/*
 * Holds preferences in a map in memory and mirrors them to one JSON file through `Files`. The
 * constructor reads nothing, so `load` has to run before the first change: saving writes the whole
 * map over the file. Setters update the map first and then save, while getters read only the map
 * and fall back to the caller's default.
 */
#include "engine/Prefs.h"

#include "engine/Files.h"
#include "engine/Log.h"

namespace eng {

// `files` is kept by reference and must outlive this object.
Prefs::Prefs(Files& files, std::string fileName) : files_(files), fileName_(std::move(fileName)) {}

void Prefs::load() {
    // Clearing first means a repeated load keeps nothing from the previous one, and the early
    // return leaves an empty store.
    values_.clear();
    setAsideAs_.clear();
    if (!files_.occupied(fileName_)) return;  // a first start
    std::string err;
    auto bytes = files_.readLimited(fileName_, maxFileBytes, &err);
    Json j;
    // Parsing happens only if the read succeeded. Valid JSON that is not an object, such as `[1]`,
    // also counts as damaged.
    bool ok = bytes && Json::parse(*bytes, j, &err) && j.isObject();
    if (ok) {
        // One unusable value costs only its own key: 3000000000 does not fit an int, so it is
        // logged and skipped. The next save drops it from the file too, because only the map is
        // written.
        for (auto& [k, v] : j.members()) {
            if (v.isString())
                values_[k] = v.asString();
            else if (v.isInt() && v.asInt() >= INT32_MIN && v.asInt() <= INT32_MAX)
                values_[k] = static_cast<int>(v.asInt());
            else
                log("prefs: ignoring key " + k + " with a value that is neither text nor a whole number");
        }
        return;
    }
    // Keep the damaged file for the player; start empty.
    int n = 1;
    while (files_.occupied(fileName_ + ".damaged-" + std::to_string(n))) ++n;
    // The search above stops at the first free number, so earlier damaged copies survive: with 1
    // and 2 taken, this one becomes `.damaged-3`.
    std::string aside = fileName_ + ".damaged-" + std::to_string(n);
    files_.rename(fileName_, aside);
    setAsideAs_ = aside;
    log("prefs: " + fileName_ + " is damaged (" + err + "); set aside as " + aside +
        ", starting with no preferences");
}

// A failed write leaves the map as it is, so the setters' new value still holds in memory and goes
// out with the next successful save.
bool Prefs::save() {
    std::string why;
    if (!files_.writeAtomic(fileName_, toJson().dump() + "\n", &why)) {
        log("prefs: could not write " + fileName_ + ": " + why);
        return false;
    }
    return true;
}

bool Prefs::hasKey(const std::string& key) const { return values_.count(key) > 0; }

std::string Prefs::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // A key holding a number yields `def` here; nothing is converted. `getInt` treats text the
    // same way.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

int Prefs::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}

void Prefs::setString(const std::string& key, const std::string& v) {
    values_[key] = v;
    save();
}
void Prefs::setInt(const std::string& key, int v) {
    values_[key] = v;
    save();
}
void Prefs::deleteKey(const std::string& key) {
    // `erase` returns how many entries went, so an absent key causes no write.
    if (values_.erase(key)) save();
}
void Prefs::deleteAll() {
    values_.clear();
    save();
}

Json Prefs::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return Json();
    if (auto* s = std::get_if<std::string>(&it->second)) return Json(*s);
    return Json(std::get<int>(it->second));
}

Json Prefs::toJson() const {
    Json j = Json::object();
    for (auto& [k, v] : values_) {
        if (auto* s = std::get_if<std::string>(&v))
            j.set(k, *s);
        else
            j.set(k, std::get<int>(v));
    }
    return j;
}

}  // namespace eng
