#pragma once
// Persistent key-value preference store (text and whole numbers), one JSON file in the data folder.
#include <map>
#include <string>
#include <variant>

#include "engine/Json.h"

namespace eng {

class Files;

class Prefs {
  public:
    Prefs(Files& files, std::string fileName = "prefs.json");

    // Reads the file; a damaged file is set aside and the store starts empty.
    void load();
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
    std::map<std::string, std::variant<std::string, int>> values_;
};

}  // namespace eng
