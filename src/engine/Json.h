#pragma once
// A small JSON value: what the console prints, what the preference store keeps.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// The shortest text that reads back as v (as std::to_chars prints it), written at buf (at most n
// chars); returns its end. Json prints numbers with std::to_chars where the standard library has
// it for floating point, and with this where it has not (the browser build), alike.
char* shortestReal(char* buf, size_t n, double v);
char* shortestReal(char* buf, size_t n, float v);

class Json {
  public:
    enum class Kind { Null, Bool, Int, Real, String, Array, Object };

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : kind_(Kind::Bool), b_(b) {}
    Json(int v) : kind_(Kind::Int), i_(v) {}
    Json(unsigned v) : kind_(Kind::Int), i_(v) {}
    Json(long v) : kind_(Kind::Int), i_(v) {}
    Json(unsigned long v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
    Json(long long v) : kind_(Kind::Int), i_(v) {}
    Json(unsigned long long v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
    Json(short v) : kind_(Kind::Int), i_(v) {}
    Json(unsigned short v) : kind_(Kind::Int), i_(v) {}
    Json(signed char v) : kind_(Kind::Int), i_(v) {}
    Json(unsigned char v) : kind_(Kind::Int), i_(v) {}
    // Floats print in their shortest float form (0.3f prints as 0.3).
    Json(float v);
    Json(double v) : kind_(Kind::Real), d_(v) {}
    Json(const char* s) : kind_(Kind::String), s_(s) {}
    Json(std::string s) : kind_(Kind::String), s_(std::move(s)) {}
    Json(std::string_view s) : kind_(Kind::String), s_(s) {}

    static Json array() {
        Json j;
        j.kind_ = Kind::Array;
        return j;
    }
    static Json object() {
        Json j;
        j.kind_ = Kind::Object;
        return j;
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const { return kind_ == Kind::Int || kind_ == Kind::Real; }
    bool isInt() const { return kind_ == Kind::Int; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    bool asBool() const { return kind_ == Kind::Bool ? b_ : (isNumber() ? asDouble() != 0 : false); }
    int64_t asInt() const;
    double asDouble() const {
        return kind_ == Kind::Int ? static_cast<double>(i_) : (kind_ == Kind::Real ? d_ : 0.0);
    }
    const std::string& asString() const { return s_; }

    // Arrays.
    void push(Json v);
    size_t size() const;
    const Json& at(size_t i) const;
    Json& at(size_t i);
    const std::vector<Json>& items() const { return arr_; }

    // Objects keep their insertion order (declaration order of the fields they print).
    Json& set(std::string_view key, Json v);
    const Json* find(std::string_view key) const;
    Json* find(std::string_view key);
    const Json& operator[](std::string_view key) const;
    const std::vector<std::pair<std::string, Json>>& members() const { return obj_; }

    std::string dump() const;
    void dumpTo(std::string& out) const;

    // Parses one JSON text; nullopt-like: returns false and leaves an error on failure.
    static bool parse(std::string_view text, Json& out, std::string* error = nullptr);

    bool operator==(const Json& o) const;
    bool operator!=(const Json& o) const { return !(*this == o); }

  private:
    Kind kind_ = Kind::Null;
    bool b_ = false;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    std::vector<Json> arr_;
    std::vector<std::pair<std::string, Json>> obj_;
};

// Writes a string as a JSON string literal.
void appendQuoted(std::string& out, std::string_view s);

}  // namespace eng
