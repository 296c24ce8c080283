#pragma once
// MS-NRBF: the binary record format of serialized object graphs that save files use.
//
// Two ways to use it. The record-level pieces (Out, Cursor, the record and type numbers, the
// name helpers) let a codec written for one schema lay out and read records in one pass. The
// generic Graph below is for tools and tests that build or take apart arbitrary files.
//
// A Graph is a generic object graph: class instances with named, typed members, primitive
// arrays, arrays of a class, strings and nulls, with objects shared by reference. `write`
// lays it out the way the platform serializer does (root first, every array and class
// instance out of line and referred to by id, breadth first; value-type instances such as
// enum values inline). `read` accepts what the platform serializer writes and checks the
// bytes against a Schema: only the allow-listed classes, with exactly their member names
// and types, every length bounded by the bytes left, caps on objects and nesting.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng::nrbf {

enum class Prim : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

enum class BinType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// First byte of each record.
enum Rec : uint8_t {
    Header = 0x00,
    ClassWithId = 0x01,
    SystemClassWithMembers = 0x02,
    ClassWithMembers = 0x03,
    SystemClassWithMembersAndTypes = 0x04,
    ClassWithMembersAndTypes = 0x05,
    BinaryObjectString = 0x06,
    BinaryArray = 0x07,
    MemberPrimitiveTyped = 0x08,
    MemberReference = 0x09,
    ObjectNull = 0x0A,
    MessageEnd = 0x0B,
    BinaryLibrary = 0x0C,
    ObjectNullMultiple256 = 0x0D,
    ObjectNullMultiple = 0x0E,
    ArraySinglePrimitive = 0x0F,
    ArraySingleObject = 0x10,
    ArraySingleString = 0x11,
};

// ---- writing ----

// An output buffer: room is made once per value, never per byte. Appends to what `s` holds.
struct Out {
    std::string& s;
    size_t n;
    explicit Out(std::string& str) : s(str), n(str.size()) {}

    [[gnu::always_inline]] char* room(size_t k) {
        if (n + k > s.size()) [[unlikely]]
            grow(k);
        char* p = s.data() + n;
        n += k;
        return p;
    }
    void reserve(size_t k) {
        if (n + k > s.size()) grow(k);
    }
    [[gnu::noinline]] void grow(size_t k);
    // Cuts the buffer to what was written.
    void finish() { s.resize(n); }

    [[gnu::always_inline]] void u8(uint8_t v) { *room(1) = char(v); }
    [[gnu::always_inline]] void i16(int16_t v) {
        char* p = room(2);
        const uint16_t u = uint16_t(v);
        p[0] = char(u);
        p[1] = char(u >> 8);
    }
    [[gnu::always_inline]] void i32(int32_t v) {
        char* p = room(4);
        const uint32_t u = uint32_t(v);
        p[0] = char(u);
        p[1] = char(u >> 8);
        p[2] = char(u >> 16);
        p[3] = char(u >> 24);
    }
    [[gnu::always_inline]] void u64(uint64_t u) {
        char* p = room(8);
        for (int k = 0; k < 8; ++k) p[k] = char(u >> (8 * k));
    }
    [[gnu::always_inline]] void f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        i32(int32_t(u));
    }
    // A record byte and an int32, the head of most records.
    [[gnu::always_inline]] void recId(uint8_t rec, int32_t id) {
        char* p = room(5);
        const uint32_t u = uint32_t(id);
        p[0] = char(rec);
        p[1] = char(u);
        p[2] = char(u >> 8);
        p[3] = char(u >> 16);
        p[4] = char(u >> 24);
    }
    // A length-prefixed string (7-bit variable-length count of bytes).
    [[gnu::always_inline]] void str(std::string_view v) {
        uint32_t len = uint32_t(v.size());
        char* p = room(5 + v.size());
        size_t w = 0;
        while (len >= 0x80) {
            p[w++] = char((len & 0x7F) | 0x80);
            len >>= 7;
        }
        p[w++] = char(len);
        std::memcpy(p + w, v.data(), v.size());
        n -= 5 - w;
    }
    [[gnu::always_inline]] void bytes(const void* data, size_t k) {
        if (k) std::memcpy(room(k), data, k);
    }
};

// ---- reading ----

// Anything outside the record format; a codec catches it at its edge.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void fail(const std::string& why);
[[noreturn]] void badRecord(uint8_t rec, const char* where);

// The one reading position over a stream: every read is checked against the bytes left.
class Cursor {
  public:
    Cursor(std::string_view bytes, uint32_t maxStringBytes = 1u << 20)
        : p_(reinterpret_cast<const uint8_t*>(bytes.data())),
          end_(p_ + bytes.size()),
          maxStr_(maxStringBytes) {}

    size_t left() const { return size_t(end_ - p_); }
    bool atEnd() const { return p_ == end_; }
    // For a reader that keeps the position in registers over a run of values.
    const uint8_t* pos() const { return p_; }
    const uint8_t* limit() const { return end_; }
    uint32_t maxStringBytes() const { return maxStr_; }
    void seek(const uint8_t* p) { p_ = p; }
    [[gnu::always_inline]] void need(size_t n) const {
        if (left() < n) [[unlikely]]
            fail("unexpected end of file");
    }
    [[gnu::always_inline]] uint8_t u8() {
        need(1);
        return *p_++;
    }
    uint8_t peek() const {
        need(1);
        return *p_;
    }
    [[gnu::always_inline]] bool boolean() {
        const uint8_t b = u8();
        if (b > 1) [[unlikely]]
            badBool(b);
        return b != 0;
    }
    [[gnu::always_inline]] int16_t i16() {
        need(2);
        const auto v = int16_t(uint16_t(p_[0] | p_[1] << 8));
        p_ += 2;
        return v;
    }
    [[gnu::always_inline]] int32_t i32() {
        need(4);
        const uint32_t v =
            uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
        p_ += 4;
        return int32_t(v);
    }
    uint64_t u64() {
        need(8);
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= uint64_t(p_[k]) << (8 * k);
        p_ += 8;
        return v;
    }
    [[gnu::always_inline]] float f32() {
        const auto u = uint32_t(i32());
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // A non-negative count no larger than cap.
    uint32_t count(const char* what, uint32_t cap);
    // A length-prefixed string of valid UTF-8, pointing into the stream.
    std::string_view str();
    [[gnu::always_inline]] const uint8_t* take(size_t n) {
        need(n);
        const uint8_t* p = p_;
        p_ += n;
        return p;
    }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint32_t maxStr_;
    [[noreturn]] static void badBool(uint8_t b);
};

constexpr std::string_view listPrefix = "System.Collections.Generic.List`1[[";
// The simple name of an assembly's full name ("Oikist, Version=..." gives "Oikist").
std::string_view simpleName(std::string_view full);
bool sameNoCase(std::string_view a, std::string_view b);
// Library names are taken only exactly as written: ours, or the system library's.
bool exactLibraryName(std::string_view full, std::string_view ours);
// Splits a generic list's name into its element class and the element's assembly.
bool parseListName(std::string_view name, std::string_view& cls, std::string_view& assembly);
inline bool isListName(std::string_view name) { return name.substr(0, listPrefix.size()) == listPrefix; }
bool validUtf8(std::string_view s);

// One member of a class: its name and binary type; `prim` for Primitive and PrimitiveArray,
// `typeName` for Class and SystemClass (an array of a class is the class name plus "[]").
struct Member {
    std::string name;
    BinType type = BinType::Primitive;
    Prim prim = Prim::None;
    std::string typeName;

    bool operator==(const Member&) const = default;
};

struct ClassDef {
    std::string name;
    bool system = false;     // a system-library class (the generic list), written without a library
    bool valueType = false;  // written inline where it is used (enum values)
    std::vector<Member> members;

    bool operator==(const ClassDef& o) const {
        return name == o.name && system == o.system && members == o.members;
    }
};

// A member value or an array element.
struct Val {
    enum Tag : uint8_t { Null, Prim, Ref };
    Tag tag = Null;
    nrbf::Prim prim = nrbf::Prim::None;
    uint32_t ref = 0;  // object index for Ref
    union {
        int64_t i = 0;  // whole numbers and booleans
        double d;       // Single and Double
    };

    static Val null() { return {}; }
    static Val of(nrbf::Prim p, int64_t v) {
        Val x;
        x.tag = Prim;
        x.prim = p;
        x.i = v;
        return x;
    }
    static Val real(nrbf::Prim p, double v) {
        Val x;
        x.tag = Prim;
        x.prim = p;
        x.d = v;
        return x;
    }
    static Val to(uint32_t obj) {
        Val x;
        x.tag = Ref;
        x.ref = obj;
        return x;
    }
};

enum class Kind : uint8_t { Instance, PrimArray, ClassArray, String };

struct Obj {
    Kind kind = Kind::Instance;
    nrbf::Prim prim = nrbf::Prim::None;  // element type of a PrimArray
    uint32_t cls = 0;                    // Instance: class index; ClassArray: index into elemNames
    uint32_t first = 0;  // Instance, ClassArray: first value; PrimArray: first byte; String: string index
    uint32_t count = 0;  // values, elements or bytes
};

class Graph {
  public:
    std::vector<ClassDef> classes;
    std::vector<Obj> objs;
    std::vector<Val> vals;
    std::vector<std::string> strings;
    std::vector<std::string> elemNames;  // element class names of class arrays
    std::vector<uint8_t> bytes;          // contents of primitive arrays
    uint32_t root = 0;

    void clear();
    // Drops the objects and keeps the classes (a writer filling the same kinds again).
    void clearObjects();
    // Adds a class, or gives the index of the one of that name.
    uint32_t addClass(const ClassDef& c);
    int32_t findClass(std::string_view name) const;

    // Builders; each returns the new object's index.
    uint32_t newInstance(uint32_t cls);
    uint32_t newString(std::string s);
    // A string shared with every other use of the same text.
    uint32_t internString(std::string_view s);
    uint32_t newPrimArray(Prim p, const void* data, uint32_t n);
    uint32_t newClassArray(std::string_view elemClass, uint32_t n);

    // The values of an instance's members or of an array's elements.
    Val* values(uint32_t obj) { return vals.data() + objs[obj].first; }
    const Val* values(uint32_t obj) const { return vals.data() + objs[obj].first; }
    const std::string& stringOf(uint32_t obj) const { return strings[objs[obj].first]; }
    const ClassDef& classOf(uint32_t obj) const { return classes[objs[obj].cls]; }
    const uint8_t* arrayBytes(uint32_t obj) const { return bytes.data() + objs[obj].first; }
    static size_t primSize(Prim p);

  private:
    std::unordered_map<std::string, uint32_t> interned_;
    std::unordered_map<std::string, uint32_t> classIndex_;
    std::unordered_map<std::string, uint32_t> elemIndex_;
};

// The classes a reader accepts. A generic list of an allowed class is accepted under the
// name listName(elementClass).
struct Schema {
    std::string library;          // simple assembly name of our classes, e.g. "Oikist"
    std::string libraryFullName;  // the name our lists are known by after reading
    std::vector<ClassDef> classes;

    const ClassDef* find(std::string_view name) const;
};

// "System.Collections.Generic.List`1[[<cls>, <library full name>]]"
std::string listName(std::string_view cls, std::string_view libraryFullName);

struct ReadLimits {
    uint32_t maxObjects = 1u << 20;
    uint32_t maxValues = 1u << 22;
    uint32_t maxArrayLength = 1u << 20;
    uint32_t maxStringBytes = 1u << 20;
    uint32_t maxDepth = 32;
};

// Serializes the graph; libraryName is the full name of the library record of our classes.
std::string write(const Graph& g, std::string_view libraryName);
void writeTo(std::string& out, const Graph& g, std::string_view libraryName);

// Reads a stream into g. False with a reason on anything outside the record format or the schema.
bool read(std::string_view bytes, const Schema& schema, Graph& g, std::string* error = nullptr,
          const ReadLimits& limits = {});

}  // namespace eng::nrbf
