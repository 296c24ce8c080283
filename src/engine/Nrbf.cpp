#include "engine/Nrbf.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace eng::nrbf {

namespace {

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

constexpr std::string_view listPrefix = "System.Collections.Generic.List`1[[";

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The simple name of an assembly's full name ("Oikist, Version=..." gives "Oikist").
std::string_view simpleName(std::string_view full) { return trim(full.substr(0, full.find(','))); }

// The system library's full name, as the platform's serializer writes it.
constexpr std::string_view mscorlibFullName =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// Library names are taken only exactly as written: ours, or the system library's.
bool exactLibraryName(std::string_view full, std::string_view ours) {
    return full == ours || full == mscorlibFullName;
}

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Splits a generic list's name into its element class and the element's assembly.
bool parseListName(std::string_view name, std::string_view& cls, std::string_view& assembly) {
    if (name.substr(0, listPrefix.size()) != listPrefix) return false;
    name.remove_prefix(listPrefix.size());
    if (name.size() < 2 || name.substr(name.size() - 2) != "]]") return false;
    name.remove_suffix(2);
    size_t comma = name.find(',');
    if (comma == std::string_view::npos) return false;
    cls = trim(name.substr(0, comma));
    assembly = trim(name.substr(comma + 1));
    return !cls.empty() && cls.find('[') == std::string_view::npos;
}

// The writer's output: bounds are checked once per value, not per byte.
struct Out {
    std::string& s;
    size_t n;
    [[gnu::always_inline]] char* room(size_t k) {
        if (n + k > s.size()) [[unlikely]]
            grow(k);
        char* p = s.data() + n;
        n += k;
        return p;
    }
    [[gnu::noinline]] void grow(size_t k) { s.resize(std::max(s.size() * 2, n + k + 4096)); }
    void finish() { s.resize(n); }
};

void putU8(Out& o, uint8_t v) { *o.room(1) = char(v); }
void putI32(Out& o, int32_t v) {
    uint32_t u = uint32_t(v);
    char* p = o.room(4);
    p[0] = char(u);
    p[1] = char(u >> 8);
    p[2] = char(u >> 16);
    p[3] = char(u >> 24);
}
void putU64(Out& o, uint64_t u) {
    char* p = o.room(8);
    for (int k = 0; k < 8; ++k) p[k] = char(u >> (8 * k));
}
void putString(Out& o, std::string_view s) {
    uint32_t n = uint32_t(s.size());
    char* p = o.room(5 + s.size());
    size_t w = 0;
    while (n >= 0x80) {
        p[w++] = char((n & 0x7F) | 0x80);
        n >>= 7;
    }
    p[w++] = char(n);
    std::memcpy(p + w, s.data(), s.size());
    o.n -= 5 - w;
}
void putBytes(Out& o, const void* data, size_t k) { std::memcpy(o.room(k), data, k); }

void putPrim(Out& o, Prim p, const Val& v) {
    switch (p) {
        case Prim::Boolean:
            putU8(o, v.i != 0);
            return;
        case Prim::Byte:
        case Prim::SByte:
            putU8(o, uint8_t(v.i));
            return;
        case Prim::Int16:
        case Prim::UInt16: {
            uint16_t u = uint16_t(v.i);
            char* q = o.room(2);
            q[0] = char(u);
            q[1] = char(u >> 8);
            return;
        }
        case Prim::Int32:
        case Prim::UInt32:
            putI32(o, int32_t(uint32_t(v.i)));
            return;
        case Prim::Int64:
        case Prim::UInt64:
        case Prim::TimeSpan:
        case Prim::DateTime:
            putU64(o, uint64_t(v.i));
            return;
        case Prim::Single: {
            float f = float(v.d);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            putI32(o, int32_t(u));
            return;
        }
        case Prim::Double: {
            uint64_t u;
            std::memcpy(&u, &v.d, 8);
            putU64(o, u);
            return;
        }
        default:
            throw std::logic_error("primitive type not writable");
    }
}

bool isArrayName(std::string_view t) { return t.size() > 2 && t.substr(t.size() - 2) == "[]"; }

class Writer {
  public:
    Writer(std::string& out, const Graph& g, std::string_view lib) : o_{out, out.size()}, g_(g), lib_(lib) {}

    void run() {
        ids_.assign(g_.objs.size(), 0);
        classId_.assign(g_.classes.size(), 0);
        arrayClassWritten_ = false;
        o_.s.resize(std::max(o_.s.size(), o_.n + g_.vals.size() * 3 + g_.bytes.size() + 4096));
        ids_[g_.root] = next_++;
        libId_ = next_++;
        putU8(o_, Header);
        putI32(o_, ids_[g_.root]);
        putI32(o_, -1);
        putI32(o_, 1);
        putI32(o_, 0);
        putU8(o_, BinaryLibrary);
        putI32(o_, libId_);
        putString(o_, lib_);
        queue_.push_back(g_.root);
        for (size_t q = 0; q < queue_.size(); ++q) writeObject(queue_[q]);
        putU8(o_, MessageEnd);
        o_.finish();
    }

  private:
    Out o_;
    const Graph& g_;
    std::string_view lib_;
    std::vector<int32_t> ids_;
    std::vector<int32_t> classId_;  // id of the record that carried each class's metadata
    std::vector<uint32_t> queue_;
    int32_t next_ = 1;
    int32_t nextValueId_ = -1;
    int32_t libId_ = 0;
    bool arrayClassWritten_;

    void writeObject(uint32_t obj) {
        const Obj& ob = g_.objs[obj];
        int32_t id = ids_[obj];
        switch (ob.kind) {
            case Kind::Instance:
                writeInstance(obj, id);
                break;
            case Kind::PrimArray: {
                size_t sz = Graph::primSize(ob.prim);
                putU8(o_, ArraySinglePrimitive);
                putI32(o_, id);
                putI32(o_, int32_t(ob.count / sz));
                putU8(o_, uint8_t(ob.prim));
                putBytes(o_, g_.bytes.data() + ob.first, ob.count);
                break;
            }
            case Kind::ClassArray: {
                putU8(o_, BinaryArray);
                putI32(o_, id);
                putU8(o_, 0);  // single-dimensional
                putI32(o_, 1);
                putI32(o_, int32_t(ob.count));
                putU8(o_, uint8_t(BinType::Class));
                putString(o_, g_.elemNames[ob.cls]);
                putI32(o_, libId_);
                writeElements(ob);
                break;
            }
            case Kind::String:
                putU8(o_, BinaryObjectString);
                putI32(o_, id);
                putString(o_, g_.strings[ob.first]);
                break;
        }
    }

    void writeInstance(uint32_t obj, int32_t id) {
        const Obj& ob = g_.objs[obj];
        const ClassDef& c = g_.classes[ob.cls];
        if (classId_[ob.cls] != 0) {
            putU8(o_, ClassWithId);
            putI32(o_, id);
            putI32(o_, classId_[ob.cls]);
        } else {
            classId_[ob.cls] = id;
            putU8(o_, c.system ? SystemClassWithMembersAndTypes : ClassWithMembersAndTypes);
            putI32(o_, id);
            putString(o_, c.name);
            putI32(o_, int32_t(c.members.size()));
            for (auto& m : c.members) putString(o_, m.name);
            for (auto& m : c.members) putU8(o_, uint8_t(m.type));
            for (auto& m : c.members) {
                switch (m.type) {
                    case BinType::Primitive:
                    case BinType::PrimitiveArray:
                        putU8(o_, uint8_t(m.prim));
                        break;
                    case BinType::SystemClass:
                        putString(o_, m.typeName);
                        break;
                    case BinType::Class:
                        putString(o_, m.typeName);
                        putI32(o_, libId_);
                        break;
                    default:
                        break;
                }
            }
            if (!c.system) putI32(o_, libId_);
        }
        const Val* v = g_.vals.data() + ob.first;
        for (size_t k = 0; k < c.members.size(); ++k) {
            const Member& m = c.members[k];
            if (m.type == BinType::Primitive)
                putPrim(o_, m.prim, v[k]);
            else
                writeRef(v[k]);
        }
    }

    void writeElements(const Obj& ob) {
        const Val* v = g_.vals.data() + ob.first;
        uint32_t k = 0;
        while (k < ob.count) {
            if (v[k].tag != Val::Ref) {
                uint32_t run = 1;
                while (k + run < ob.count && v[k + run].tag != Val::Ref) ++run;
                if (run == 1) {
                    putU8(o_, ObjectNull);
                } else if (run < 256) {
                    putU8(o_, ObjectNullMultiple256);
                    putU8(o_, uint8_t(run));
                } else {
                    putU8(o_, ObjectNullMultiple);
                    putI32(o_, int32_t(run));
                }
                k += run;
                continue;
            }
            writeRef(v[k]);
            ++k;
        }
    }

    // A non-primitive value: null, a string on first use, an inline value-type instance, or a
    // reference to an object written later at top level.
    void writeRef(const Val& v) {
        if (v.tag != Val::Ref) {
            putU8(o_, ObjectNull);
            return;
        }
        const Obj& t = g_.objs[v.ref];
        if (t.kind == Kind::String) {
            if (ids_[v.ref] != 0) {
                putU8(o_, MemberReference);
                putI32(o_, ids_[v.ref]);
                return;
            }
            ids_[v.ref] = next_++;
            putU8(o_, BinaryObjectString);
            putI32(o_, ids_[v.ref]);
            putString(o_, g_.strings[t.first]);
            return;
        }
        if (t.kind == Kind::Instance && g_.classes[t.cls].valueType) {
            writeInstance(v.ref, nextValueId_--);
            return;
        }
        if (ids_[v.ref] == 0) {
            ids_[v.ref] = next_++;
            queue_.push_back(v.ref);
        }
        putU8(o_, MemberReference);
        putI32(o_, ids_[v.ref]);
    }
};

// ---------------------------------------------------------------------------------------------

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& why) { throw ReadError(why); }

bool validUtf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        uint8_t c = uint8_t(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + size_t(len) > n) return false;
        for (int k = 1; k < len; ++k) {
            uint8_t d = uint8_t(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(len);
    }
    return true;
}

// Object ids: dense small ids in a vector (what writers use), anything else in a map.
class IdTable {
  public:
    explicit IdTable(size_t denseLimit) : limit_(denseLimit) {}
    bool add(int32_t id, uint32_t idx) {
        if (id >= 0 && size_t(id) < limit_) {
            if (size_t(id) >= dense_.size())
                dense_.resize(std::min(limit_, std::max<size_t>(size_t(id) + 1, dense_.size() * 2)), 0);
            if (dense_[size_t(id)] != 0) return false;
            dense_[size_t(id)] = idx + 1;
            return true;
        }
        return sparse_.emplace(id, idx).second;
    }
    bool find(int32_t id, uint32_t& idx) const {
        if (id >= 0 && size_t(id) < dense_.size()) {
            if (dense_[size_t(id)] == 0) return false;
            idx = dense_[size_t(id)] - 1;
            return true;
        }
        auto it = sparse_.find(id);
        if (it == sparse_.end()) return false;
        idx = it->second;
        return true;
    }

  private:
    size_t limit_;
    std::vector<uint32_t> dense_;
    std::unordered_map<int32_t, uint32_t> sparse_;
};

class Reader {
  public:
    Reader(std::string_view bytes, const Schema& s, Graph& g, const ReadLimits& l)
        : p_(reinterpret_cast<const uint8_t*>(bytes.data())),
          end_(p_ + bytes.size()),
          s_(s),
          g_(g),
          lim_(l),
          ids_(bytes.size() + 64) {}

    void run() {
        g_.clear();
        if (left() == 0 || u8() != Header) fail("not a serialized object stream (no header record)");
        int32_t rootId = i32();
        i32();  // header id
        int32_t major = i32(), minor = i32();
        if (major != 1 || minor != 0)
            fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            uint8_t rec = u8();
            if (rec == MessageEnd) break;
            switch (rec) {
                case BinaryLibrary:
                    readLibrary();
                    break;
                case ClassWithId:
                case SystemClassWithMembersAndTypes:
                case ClassWithMembersAndTypes:
                    readInstance(rec, 0);
                    break;
                case BinaryArray:
                    readBinaryArray();
                    break;
                case ArraySinglePrimitive:
                    readPrimArray();
                    break;
                case BinaryObjectString:
                    readStringRecord();
                    break;
                default:
                    badRecord(rec, "at top level");
            }
        }
        if (p_ != end_) fail("bytes after the end of the message");
        resolve();
        typeCheck();
        if (!ids_.find(rootId, g_.root)) fail("the root object " + std::to_string(rootId) + " is missing");
        if (g_.objs[g_.root].kind != Kind::Instance) fail("the root is not a class instance");
    }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    const Schema& s_;
    Graph& g_;
    const ReadLimits& lim_;
    IdTable ids_;                                       // object id -> object index
    std::unordered_map<int32_t, uint32_t> metaClass_;   // id of a record with metadata -> class index
    std::unordered_map<int32_t, std::string> libs_;     // library id -> simple name
    std::vector<std::pair<uint32_t, int32_t>> fixups_;  // value index, referenced id
    std::vector<int32_t> objIds_;                       // object index -> id (for messages)

    size_t left() const { return size_t(end_ - p_); }
    void need(size_t n) {
        if (left() < n) fail("unexpected end of file");
    }
    uint8_t u8() {
        need(1);
        return *p_++;
    }
    int32_t i32() {
        need(4);
        uint32_t v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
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
    uint32_t count(const char* what, uint32_t cap) {
        int32_t n = i32();
        if (n < 0) fail(std::string("negative ") + what);
        if (uint32_t(n) > cap) fail(std::string(what) + " too large: " + std::to_string(n));
        return uint32_t(n);
    }
    std::string_view str() {
        uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) fail("bad string length");
            uint8_t b = u8();
            n |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > lim_.maxStringBytes) fail("string too long");
        need(n);
        std::string_view s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        if (!validUtf8(s)) fail("string is not valid UTF-8");
        return s;
    }

    [[noreturn]] void badRecord(uint8_t rec, const char* where) {
        static const char* names[] = {"SerializedStreamHeader",
                                      "ClassWithId",
                                      "SystemClassWithMembers",
                                      "ClassWithMembers",
                                      "SystemClassWithMembersAndTypes",
                                      "ClassWithMembersAndTypes",
                                      "BinaryObjectString",
                                      "BinaryArray",
                                      "MemberPrimitiveTyped",
                                      "MemberReference",
                                      "ObjectNull",
                                      "MessageEnd",
                                      "BinaryLibrary",
                                      "ObjectNullMultiple256",
                                      "ObjectNullMultiple",
                                      "ArraySinglePrimitive",
                                      "ArraySingleObject",
                                      "ArraySingleString"};
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", rec);
        std::string n = rec <= 0x11 ? std::string(names[rec]) + " (" + hex + ")"
                                    : std::string("unknown record type ") + hex;
        fail(n + " not allowed " + where);
    }

    uint32_t addObj(Obj o, int32_t id) {
        if (g_.objs.size() >= lim_.maxObjects) fail("too many objects");
        uint32_t idx = uint32_t(g_.objs.size());
        g_.objs.push_back(o);
        objIds_.push_back(id);
        if (!ids_.add(id, idx)) fail("object id " + std::to_string(id) + " used twice");
        return idx;
    }
    uint32_t addVals(uint32_t n) {
        if (g_.vals.size() + n > lim_.maxValues) fail("too many values");
        uint32_t first = uint32_t(g_.vals.size());
        g_.vals.resize(g_.vals.size() + n);
        return first;
    }

    void readLibrary() {
        int32_t id = i32();
        std::string_view name = str();
        if (!exactLibraryName(name, s_.libraryFullName)) fail("unknown library " + std::string(name));
        if (!libs_.emplace(id, std::string(simpleName(name))).second) fail("library id used twice");
    }

    // The schema's name for a class name read from the file (lists are renamed to our library).
    std::string canonical(std::string_view name) const {
        std::string_view cls, assembly;
        if (parseListName(name, cls, assembly)) {
            if (assembly != s_.libraryFullName)
                fail("list of a class from another library: " + std::string(name));
            return listName(cls, s_.libraryFullName);
        }
        return std::string(name);
    }
    static bool isList(std::string_view name) { return name.substr(0, listPrefix.size()) == listPrefix; }

    const std::string& libraryOf(int32_t id) {
        auto it = libs_.find(id);
        if (it == libs_.end()) fail("reference to missing library " + std::to_string(id));
        return it->second;
    }

    uint32_t readMetadata(uint8_t rec, int32_t id) {
        std::string name = canonical(str());
        const ClassDef* def = s_.find(name);
        if (!def) fail("class not allowed: " + name);
        uint32_t n = count("member count", 4096);
        if (n != def->members.size())
            fail("class " + name + " has " + std::to_string(n) + " members, expected " +
                 std::to_string(def->members.size()));
        std::vector<std::string_view> names(n);
        for (auto& nm : names) nm = str();
        std::vector<uint8_t> types(n);
        for (auto& t : types) t = u8();
        for (uint32_t k = 0; k < n; ++k) {
            const Member& m = def->members[k];
            if (names[k] != m.name)
                fail("class " + name + ": member " + std::to_string(k) + " is '" + std::string(names[k]) +
                     "', expected '" + m.name + "'");
            BinType t = BinType(types[k]);
            bool ok = t == m.type;
            std::string typeName;
            switch (t) {
                case BinType::Primitive:
                case BinType::PrimitiveArray:
                    ok = ok && Prim(u8()) == m.prim;
                    break;
                case BinType::SystemClass:
                    typeName = canonical(str());
                    break;
                case BinType::Class:
                    typeName = canonical(str());
                    i32();  // library of the member's type; only the name is checked
                    break;
                case BinType::String:
                    break;
                default:
                    fail("class " + name + ": member '" + m.name + "' has an unsupported type");
            }
            // A list may be declared either way, depending on which library the writer gave it.
            bool classy = (t == BinType::Class || t == BinType::SystemClass) &&
                          (m.type == BinType::Class || m.type == BinType::SystemClass);
            if (classy) ok = typeName == m.typeName && (t == m.type || isList(typeName));
            if (!ok) fail("class " + name + ": member '" + m.name + "' has the wrong type");
        }
        if (rec == ClassWithMembersAndTypes) {
            const std::string& lib = libraryOf(i32());
            bool ours = sameNoCase(lib, s_.library);
            bool system = isList(name) && sameNoCase(lib, "mscorlib");
            if (!ours && !system) fail("class " + name + " from an unexpected library " + lib);
            if (def->system && !system) fail("class " + name + " from an unexpected library " + lib);
            if (!def->system && !ours) fail("class " + name + " from an unexpected library " + lib);
        } else if (!def->system) {
            fail("class " + name + " written as a system class");
        }
        uint32_t cls = g_.addClass(*def);
        metaClass_[id] = cls;
        return cls;
    }

    uint32_t readInstance(uint8_t rec, uint32_t depth) {
        if (depth > lim_.maxDepth) fail("objects nested too deeply");
        int32_t id = i32();
        uint32_t cls;
        if (rec == ClassWithId) {
            int32_t meta = i32();
            auto it = metaClass_.find(meta);
            if (it == metaClass_.end()) fail("class metadata " + std::to_string(meta) + " not found");
            cls = it->second;
        } else {
            cls = readMetadata(rec, id);
        }
        const size_t n = g_.classes[cls].members.size();
        Obj o;
        o.kind = Kind::Instance;
        o.cls = cls;
        o.count = uint32_t(n);
        o.first = addVals(o.count);
        uint32_t obj = addObj(o, id);
        for (size_t k = 0; k < n; ++k) {
            const Member& m = g_.classes[cls].members[k];
            uint32_t slot = o.first + uint32_t(k);
            if (m.type == BinType::Primitive)
                g_.vals[slot] = readPrim(m.prim);
            else
                readRef(slot, depth, false);
        }
        return obj;
    }

    Val readPrim(Prim p) {
        switch (p) {
            case Prim::Boolean: {
                uint8_t b = u8();
                if (b > 1) fail("boolean value " + std::to_string(b));
                return Val::of(p, b);
            }
            case Prim::Byte:
                return Val::of(p, u8());
            case Prim::SByte:
                return Val::of(p, int8_t(u8()));
            case Prim::Int16: {
                need(2);
                int16_t v = int16_t(uint16_t(p_[0] | p_[1] << 8));
                p_ += 2;
                return Val::of(p, v);
            }
            case Prim::UInt16: {
                need(2);
                uint16_t v = uint16_t(p_[0] | p_[1] << 8);
                p_ += 2;
                return Val::of(p, v);
            }
            case Prim::Int32:
                return Val::of(p, i32());
            case Prim::UInt32:
                return Val::of(p, uint32_t(i32()));
            case Prim::Int64:
            case Prim::UInt64:
            case Prim::TimeSpan:
            case Prim::DateTime:
                return Val::of(p, int64_t(u64()));
            case Prim::Single: {
                uint32_t u = uint32_t(i32());
                float f;
                std::memcpy(&f, &u, 4);
                return Val::real(p, f);
            }
            case Prim::Double: {
                uint64_t u = u64();
                double d;
                std::memcpy(&d, &u, 8);
                return Val::real(p, d);
            }
            default:
                fail("unsupported primitive type " + std::to_string(int(p)));
        }
    }

    // A member value or an array element that is not a primitive. In an array, a null run may
    // stand for several elements; the number of slots filled is returned.
    uint32_t readRef(uint32_t slot, uint32_t depth, bool inArray, uint32_t slotsLeft = 1) {
        for (;;) {
            uint8_t rec = u8();
            switch (rec) {
                case BinaryLibrary:
                    readLibrary();
                    continue;
                case ObjectNull:
                    g_.vals[slot] = Val::null();
                    return 1;
                case ObjectNullMultiple256:
                case ObjectNullMultiple: {
                    if (!inArray) badRecord(rec, "inside a class record");
                    uint32_t n = rec == ObjectNullMultiple256 ? u8() : count("null run", slotsLeft);
                    if (n == 0 || n > slotsLeft) fail("null run longer than the array");
                    return n;  // the slots are null already
                }
                case MemberReference: {
                    int32_t id = i32();
                    g_.vals[slot] = Val::to(0);
                    fixups_.emplace_back(slot, id);
                    return 1;
                }
                case BinaryObjectString: {
                    uint32_t obj = readStringRecord();
                    g_.vals[slot] = Val::to(obj);
                    return 1;
                }
                case ClassWithId:
                case SystemClassWithMembersAndTypes:
                case ClassWithMembersAndTypes: {
                    uint32_t obj = readInstance(rec, depth + 1);
                    g_.vals[slot] = Val::to(obj);
                    return 1;
                }
                default:
                    badRecord(rec, inArray ? "as an array element" : "as a member value");
            }
        }
    }

    uint32_t readStringRecord() {
        int32_t id = i32();
        std::string_view s = str();
        Obj o;
        o.kind = Kind::String;
        o.first = uint32_t(g_.strings.size());
        o.count = uint32_t(s.size());
        g_.strings.emplace_back(s);
        return addObj(o, id);
    }

    void readBinaryArray() {
        int32_t id = i32();
        uint8_t kind = u8();
        if (kind != 0) fail("only single-dimensional arrays are supported");
        if (i32() != 1) fail("only arrays of rank 1 are supported");
        uint32_t len = count("array length", lim_.maxArrayLength);
        BinType t = BinType(u8());
        std::string name;
        if (t == BinType::Class) {
            name = canonical(str());
            libraryOf(i32());
        } else if (t == BinType::SystemClass) {
            name = canonical(str());
        } else {
            fail("array of an unsupported element type");
        }
        if (!s_.find(name)) fail("array of a class not allowed: " + name);
        Obj o;
        o.kind = Kind::ClassArray;
        uint32_t before = uint32_t(g_.elemNames.size());
        o.cls = uint32_t(g_.elemNames.size());
        for (uint32_t k = 0; k < before; ++k)
            if (g_.elemNames[k] == name) o.cls = k;
        if (o.cls == before) g_.elemNames.push_back(name);
        o.count = len;
        o.first = addVals(len);
        addObj(o, id);
        uint32_t k = 0;
        while (k < len) k += readRef(o.first + k, 0, true, len - k);
    }

    void readPrimArray() {
        int32_t id = i32();
        uint32_t len = count("array length", lim_.maxArrayLength);
        Prim p = Prim(u8());
        size_t sz = Graph::primSize(p);
        if (sz == 0) fail("array of an unsupported primitive type");
        need(size_t(len) * sz);
        Obj o;
        o.kind = Kind::PrimArray;
        o.prim = p;
        o.first = uint32_t(g_.bytes.size());
        o.count = uint32_t(len * sz);
        g_.bytes.insert(g_.bytes.end(), p_, p_ + o.count);
        p_ += o.count;
        addObj(o, id);
    }

    void resolve() {
        for (auto& [slot, id] : fixups_) {
            if (!ids_.find(id, g_.vals[slot].ref)) fail("reference to missing object " + std::to_string(id));
        }
    }

    std::string what(uint32_t obj) const { return "object " + std::to_string(objIds_[obj]); }

    // What a reference in a member must point at: a kind and, for classes and class arrays,
    // the index of the class (or element class) in this graph; -1 when nothing fits.
    struct Expect {
        Kind kind;
        Prim prim;
        int64_t index;
    };
    Expect expectFor(const Member& m) const {
        switch (m.type) {
            case BinType::String:
                return {Kind::String, Prim::None, 0};
            case BinType::PrimitiveArray:
                return {Kind::PrimArray, m.prim, 0};
            default:
                break;
        }
        if (isArrayName(m.typeName)) {
            std::string_view elem(m.typeName.data(), m.typeName.size() - 2);
            for (size_t k = 0; k < g_.elemNames.size(); ++k)
                if (g_.elemNames[k] == elem) return {Kind::ClassArray, Prim::None, int64_t(k)};
            return {Kind::ClassArray, Prim::None, -1};
        }
        return {Kind::Instance, Prim::None, g_.findClass(m.typeName)};
    }
    bool fits(const Val& v, const Expect& e) const {
        if (v.tag == Val::Null) return true;
        const Obj& o = g_.objs[v.ref];
        if (o.kind != e.kind) return false;
        switch (e.kind) {
            case Kind::String:
                return true;
            case Kind::PrimArray:
                return o.prim == e.prim;
            default:
                return int64_t(o.cls) == e.index;
        }
    }

    void typeCheck() {
        std::vector<std::vector<Expect>> expects(g_.classes.size());
        for (size_t c = 0; c < g_.classes.size(); ++c)
            for (auto& m : g_.classes[c].members) expects[c].push_back(expectFor(m));
        std::vector<int64_t> elemClass(g_.elemNames.size());
        for (size_t k = 0; k < g_.elemNames.size(); ++k) elemClass[k] = g_.findClass(g_.elemNames[k]);
        for (uint32_t i = 0; i < g_.objs.size(); ++i) {
            const Obj& o = g_.objs[i];
            if (o.kind == Kind::Instance) {
                const ClassDef& c = g_.classes[o.cls];
                for (size_t k = 0; k < c.members.size(); ++k) {
                    if (c.members[k].type == BinType::Primitive) continue;
                    const Val& v = g_.vals[o.first + k];
                    if (!fits(v, expects[o.cls][k]) || (v.tag == Val::Ref && v.ref == i))
                        fail(c.name + "." + c.members[k].name + " of " + what(i) +
                             " refers to an object of the wrong kind");
                }
            } else if (o.kind == Kind::ClassArray) {
                const Expect e{Kind::Instance, Prim::None, elemClass[o.cls]};
                for (uint32_t k = 0; k < o.count; ++k)
                    if (!fits(g_.vals[o.first + k], e))
                        fail("element " + std::to_string(k) + " of " + what(i) +
                             " refers to an object of the wrong kind");
            }
        }
    }
};

}  // namespace

size_t Graph::primSize(Prim p) {
    switch (p) {
        case Prim::Boolean:
        case Prim::Byte:
        case Prim::SByte:
            return 1;
        case Prim::Int16:
        case Prim::UInt16:
            return 2;
        case Prim::Int32:
        case Prim::UInt32:
        case Prim::Single:
            return 4;
        case Prim::Int64:
        case Prim::UInt64:
        case Prim::Double:
        case Prim::TimeSpan:
        case Prim::DateTime:
            return 8;
        default:
            return 0;
    }
}

void Graph::clear() {
    classes.clear();
    objs.clear();
    vals.clear();
    strings.clear();
    elemNames.clear();
    bytes.clear();
    root = 0;
    interned_.clear();
    classIndex_.clear();
    elemIndex_.clear();
}

void Graph::clearObjects() {
    objs.clear();
    vals.clear();
    strings.clear();
    elemNames.clear();
    bytes.clear();
    root = 0;
    interned_.clear();
    elemIndex_.clear();
}

uint32_t Graph::addClass(const ClassDef& c) {
    auto it = classIndex_.find(c.name);
    if (it != classIndex_.end()) return it->second;
    uint32_t idx = uint32_t(classes.size());
    classes.push_back(c);
    classIndex_.emplace(c.name, idx);
    return idx;
}

int32_t Graph::findClass(std::string_view name) const {
    auto it = classIndex_.find(std::string(name));
    return it == classIndex_.end() ? -1 : int32_t(it->second);
}

uint32_t Graph::newInstance(uint32_t cls) {
    Obj o;
    o.kind = Kind::Instance;
    o.cls = cls;
    o.count = uint32_t(classes[cls].members.size());
    o.first = uint32_t(vals.size());
    vals.resize(vals.size() + o.count);
    objs.push_back(o);
    return uint32_t(objs.size() - 1);
}

uint32_t Graph::newString(std::string s) {
    Obj o;
    o.kind = Kind::String;
    o.first = uint32_t(strings.size());
    o.count = uint32_t(s.size());
    strings.push_back(std::move(s));
    objs.push_back(o);
    return uint32_t(objs.size() - 1);
}

uint32_t Graph::internString(std::string_view s) {
    auto it = interned_.find(std::string(s));
    if (it != interned_.end()) return it->second;
    uint32_t idx = newString(std::string(s));
    interned_.emplace(std::string(s), idx);
    return idx;
}

uint32_t Graph::newPrimArray(Prim p, const void* data, uint32_t n) {
    Obj o;
    o.kind = Kind::PrimArray;
    o.prim = p;
    o.first = uint32_t(bytes.size());
    o.count = uint32_t(n * primSize(p));
    const uint8_t* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + o.count);
    objs.push_back(o);
    return uint32_t(objs.size() - 1);
}

uint32_t Graph::newClassArray(std::string_view elemClass, uint32_t n) {
    Obj o;
    o.kind = Kind::ClassArray;
    auto it = elemIndex_.find(std::string(elemClass));
    if (it == elemIndex_.end()) {
        o.cls = uint32_t(elemNames.size());
        elemNames.emplace_back(elemClass);
        elemIndex_.emplace(std::string(elemClass), o.cls);
    } else {
        o.cls = it->second;
    }
    o.count = n;
    o.first = uint32_t(vals.size());
    vals.resize(vals.size() + n);
    objs.push_back(o);
    return uint32_t(objs.size() - 1);
}

const ClassDef* Schema::find(std::string_view name) const {
    for (auto& c : classes)
        if (c.name == name) return &c;
    return nullptr;
}

std::string listName(std::string_view cls, std::string_view libraryFullName) {
    std::string s(listPrefix);
    s += cls;
    s += ", ";
    s += libraryFullName;
    s += "]]";
    return s;
}

void writeTo(std::string& out, const Graph& g, std::string_view libraryName) {
    Writer(out, g, libraryName).run();
}

std::string write(const Graph& g, std::string_view libraryName) {
    std::string out;
    writeTo(out, g, libraryName);
    return out;
}

bool read(std::string_view bytes, const Schema& schema, Graph& g, std::string* error,
          const ReadLimits& limits) {
    try {
        Reader(bytes, schema, g, limits).run();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        g.clear();
        return false;
    }
}

}  // namespace eng::nrbf
