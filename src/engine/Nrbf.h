#pragma once
// MS-NRBF: the binary record format of serialized object graphs that save files use.
//
// A Graph is a generic object graph: class instances with named, typed members, primitive
// arrays, arrays of a class, strings and nulls, with objects shared by reference. `write`
// lays it out the way the platform serializer does (root first, every array and class
// instance out of line and referred to by id, breadth first; value-type instances such as
// enum values inline). `read` accepts what the platform serializer writes and checks the
// bytes against a Schema: only the allow-listed classes, with exactly their member names
// and types, every length bounded by the bytes left, caps on objects and nesting.
#include <cstdint>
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
