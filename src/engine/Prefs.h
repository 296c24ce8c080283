#pragma once
// Persistent key-value preference store (text and whole numbers), one JSON file in the data folder.
#include <cstddef>
#include <map>
#include <string>
#include <variant>

#include "engine/Json.h"

namespace eng {

class Files;

class Prefs {
  public:
    Prefs(Files& files, std::string fileName = "prefs.json");

    // Far more than every key the game keeps; a bigger file is damaged and not read at all.
    static constexpr size_t maxFileBytes = 1 << 20;

    // Reads the file; a damaged file (unreadable, not JSON, too big, not a file at all) is set
    // aside and the store starts empty.
    void load();
    // The name the last load set a damaged file aside as, empty when it did not.
    const std::string& setAsideAs() const { return setAsideAs_; }
    bool save();

    bool hasKey(const std::string& key) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    int getInt(const std::string& key, int def = 0) const;
    void setString(const std::string& key, const std::string& v);
    void setInt(const std::string& key, int v);
    void deleteKey(const std::string& key);
    void deleteAll();

    Json toJson() const;
    Json get(const std::string& key) const;

  private:
    Files& files_;
    std::string fileName_;
    std::string setAsideAs_;
    std::map<std::string, std::variant<std::string, int>> values_;
};

}  // namespace eng
