// The generic graph read back, checked against a schema.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/Nrbf.h"

namespace eng::nrbf {

namespace {

// A bare "[]" is not an array name: the length must exceed 2, so stripping the suffix leaves at
// least one character of element name.
bool isArrayName(std::string_view t) { return t.size() > 2 && t.substr(t.size() - 2) == "[]"; }

// Object ids: dense small ids in a vector (what writers use), anything else in a map.
class IdTable {
  public:
    // The limit caps how far one id can stretch the vector. Reader passes the input length plus
    // 64, so a short stream that uses a huge id costs one map entry and not gigabytes of zeros.
    explicit IdTable(size_t denseLimit) : limit_(denseLimit) {}
    bool add(int32_t id, uint32_t idx) {
        if (id >= 0 && size_t(id) < limit_) {
            // Grows to at least id + 1 entries, doubling when that is more, but never past the
            // limit. With 64 entries, a limit of 100 and id 70, max(71, 128) is cut to 100, which
            // still covers the id because it was tested to be below the limit.
            if (size_t(id) >= dense_.size())
                dense_.resize(std::min(limit_, std::max<size_t>(size_t(id) + 1, dense_.size() * 2)), 0);
            if (dense_[size_t(id)] != 0) return false;
            // Stored as index + 1, so that 0 can mean a free entry and object index 0 stays
            // usable.
            dense_[size_t(id)] = idx + 1;
            return true;
        }
        return sparse_.emplace(id, idx).second;
    }
    bool find(int32_t id, uint32_t& idx) const {
        // An id below the limit but past the end of dense_ falls through to the map. add() never
        // puts such an id there, so the lookup correctly reports it as absent.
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

// Reads the stream in one pass that fills the graph, then patches references, then checks what
// they point at. References may name objects that come later, so neither of the last two steps can
// happen while records are still being read. Errors leave as exceptions and are turned into a
// false result by read().
class Reader {
  public:
    Reader(std::string_view bytes, const Schema& s, Graph& g, const ReadLimits& l)
        : in_(bytes, l.maxStringBytes), s_(s), g_(g), lim_(l), ids_(bytes.size() + 64) {}

    void run() {
        g_.clear();
        // The emptiness test comes first so that empty input gets the same message as a wrong
        // first byte.
        if (in_.left() == 0 || in_.u8() != Header) fail("not a serialized object stream (no header record)");
        int32_t rootId = in_.i32();
        in_.i32();  // header id
        int32_t major = in_.i32(), minor = in_.i32();
        if (major != 1 || minor != 0)
            fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        // Only records that define something are accepted here. Nulls and references have no slot
        // to fill at top level and end in the default case.
        for (;;) {
            uint8_t rec = in_.u8();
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
        if (!in_.atEnd()) fail("bytes after the end of the message");
        // The order matters: until resolve() has run, referenced slots hold the placeholder index
        // 0, and typeCheck() would judge the wrong objects.
        resolve();
        typeCheck();
        // The root id is read first but looked up last, since its object may come anywhere in the
        // stream. The lookup writes the index straight into the graph.
        if (!ids_.find(rootId, g_.root)) fail("the root object " + std::to_string(rootId) + " is missing");
        if (g_.objs[g_.root].kind != Kind::Instance) fail("the root is not a class instance");
    }

  private:
    Cursor in_;
    const Schema& s_;
    Graph& g_;
    const ReadLimits& lim_;
    IdTable ids_;                                       // object id -> object index
    // Holds only ids of records that spelled out their members. A ClassWithId record adds no
    // entry, so its own id cannot serve as the metadata id of a later one.
    std::unordered_map<int32_t, uint32_t> metaClass_;   // id of a record with metadata -> class index
    std::unordered_map<int32_t, std::string> libs_;     // library id -> simple name
    std::vector<std::pair<uint32_t, int32_t>> fixups_;  // value index, referenced id
    std::vector<int32_t> objIds_;                       // object index -> id (for messages)

    // g_.objs and objIds_ must grow together, because what() uses an object index to look up the
    // id for a message. A duplicate id is an error here, whichever kind of record carried it.
    uint32_t addObj(Obj o, int32_t id) {
        if (g_.objs.size() >= lim_.maxObjects) fail("too many objects");
        uint32_t idx = uint32_t(g_.objs.size());
        g_.objs.push_back(o);
        objIds_.push_back(id);
        if (!ids_.add(id, idx)) fail("object id " + std::to_string(id) + " used twice");
        return idx;
    }
    // Reserves n consecutive slots and returns the index of the first: with 10 values present, n =
    // 3 returns 10 and leaves 13. The resize can move the storage, so callers keep slot numbers
    // and not references to values.
    uint32_t addVals(uint32_t n) {
        if (g_.vals.size() + n > lim_.maxValues) fail("too many values");
        uint32_t first = uint32_t(g_.vals.size());
        g_.vals.resize(g_.vals.size() + n);
        return first;
    }

    // The full name must match the schema's library, but only the simple name is kept, which is
    // what readMetadata() compares.
    void readLibrary() {
        int32_t id = in_.i32();
        std::string_view name = in_.str();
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

    // The returned reference stays valid while more libraries are read, since an unordered_map
    // does not move its elements on insertion and nothing is erased from libs_.
    const std::string& libraryOf(int32_t id) {
        auto it = libs_.find(id);
        if (it == libs_.end()) fail("reference to missing library " + std::to_string(id));
        return it->second;
    }

    // Consumes the description in its stored order: class name, member count, all names, all type
    // bytes, then the extra type data member by member, and last the library id for records that
    // have one. The result is the class index in the graph, also stored under the record's id for
    // later ClassWithId records.
    uint32_t readMetadata(uint8_t rec, int32_t id) {
        std::string name = canonical(in_.str());
        const ClassDef* def = s_.find(name);
        if (!def) fail("class not allowed: " + name);
        uint32_t n = in_.count("member count", 4096);
        if (n != def->members.size())
            fail("class " + name + " has " + std::to_string(n) + " members, expected " +
                 std::to_string(def->members.size()));
        std::vector<std::string_view> names(n);
        for (auto& nm : names) nm = in_.str();
        std::vector<uint8_t> types(n);
        for (auto& t : types) t = in_.u8();
        // Members are matched by position, so the same names in another order are rejected. That
        // lets readInstance() walk the schema's members and the stored values side by side.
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
                    // When the type byte already differs, the short circuit leaves the primitive
                    // code unread. This does no harm, because the check at the end of this round
                    // then fails the whole read.
                    ok = ok && Prim(in_.u8()) == m.prim;
                    break;
                case BinType::SystemClass:
                    typeName = canonical(in_.str());
                    break;
                case BinType::Class:
                    typeName = canonical(in_.str());
                    in_.i32();  // library of the member's type; only the name is checked
                    break;
                case BinType::String:
                    break;
                default:
                    fail("class " + name + ": member '" + m.name + "' has an unsupported type");
            }
            // A list may be declared either way, depending on which library the writer gave it.
            bool classy = (t == BinType::Class || t == BinType::SystemClass) &&
                          (m.type == BinType::Class || m.type == BinType::SystemClass);
            // Replaces the earlier result, which had not compared the type names. If the schema
            // says SystemClass and the stream says Class, a list with the expected name passes,
            // while any other class with the same mismatch fails. When just one side is a class
            // type, ok is already false and stays so.
            if (classy) ok = typeName == m.typeName && (t == m.type || isList(typeName));
            if (!ok) fail("class " + name + ": member '" + m.name + "' has the wrong type");
        }
        // Only this record form names a library. Classes the schema marks as system must come from
        // mscorlib and be lists; all others must come from the schema's own library.
        if (rec == ClassWithMembersAndTypes) {
            const std::string& lib = libraryOf(in_.i32());
            bool ours = sameNoCase(lib, s_.library);
            bool system = isList(name) && sameNoCase(lib, "mscorlib");
            if (!ours && !system) fail("class " + name + " from an unexpected library " + lib);
            if (def->system && !system) fail("class " + name + " from an unexpected library " + lib);
            if (!def->system && !ours) fail("class " + name + " from an unexpected library " + lib);
        } else if (!def->system) {
            fail("class " + name + " written as a system class");
        }
        uint32_t cls = g_.addClass(*def);
        // No duplicate check is needed at this point: readInstance() passes the same id to
        // addObj(), which fails if it was used before.
        metaClass_[id] = cls;
        return cls;
    }

    // Recurses through readRef() when a member holds another instance inline. The depth counts
    // only this nesting, so objects linked by MemberReference do not add to it.
    uint32_t readInstance(uint8_t rec, uint32_t depth) {
        if (depth > lim_.maxDepth) fail("objects nested too deeply");
        int32_t id = in_.i32();
        uint32_t cls;
        if (rec == ClassWithId) {
            int32_t meta = in_.i32();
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
        // All slots are reserved before any member is read, which keeps them contiguous even
        // though nested instances add their own. With 10 values present, a class of 3 members owns
        // slots 10 to 12 and an instance nested in it starts at 13.
        o.first = addVals(o.count);
        uint32_t obj = addObj(o, id);
        for (size_t k = 0; k < n; ++k) {
            // The member is looked up anew in each round, because reading a nested instance can
            // add classes to g_.classes while this loop is running.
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
                uint8_t b = in_.u8();
                // Only 0 and 1 are accepted, so other bytes are not silently turned into true.
                if (b > 1) fail("boolean value " + std::to_string(b));
                return Val::of(p, b);
            }
            case Prim::Byte:
                return Val::of(p, in_.u8());
            case Prim::SByte:
                // The cast gives the byte its sign: 0xFF becomes -1, whereas Prim::Byte keeps it
                // as 255.
                return Val::of(p, int8_t(in_.u8()));
            case Prim::Int16: {
                return Val::of(p, in_.i16());
            }
            case Prim::UInt16: {
                // Going through uint16_t drops the sign that i16() gave: the bytes FF FF arrive as
                // -1 and are stored as 65535.
                return Val::of(p, uint16_t(in_.i16()));
            }
            case Prim::Int32:
                return Val::of(p, in_.i32());
            case Prim::UInt32:
                return Val::of(p, uint32_t(in_.i32()));
            case Prim::Int64:
            case Prim::UInt64:
            case Prim::TimeSpan:
            case Prim::DateTime:
                // These four share one path that keeps the raw 64 bits. A UInt64 of 2^63 or more
                // is held as a negative number, and putPrim() casts it back to the same bits.
                return Val::of(p, int64_t(in_.u64()));
            case Prim::Single: {
                uint32_t u = uint32_t(in_.i32());
                float f;
                std::memcpy(&f, &u, 4);
                return Val::real(p, f);
            }
            case Prim::Double: {
                uint64_t u = in_.u64();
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
        // A library record may stand in front of the value and fills no slot, so the loop reads on
        // after it. The other cases return or fail.
        for (;;) {
            uint8_t rec = in_.u8();
            switch (rec) {
                case BinaryLibrary:
                    readLibrary();
                    continue;
                case ObjectNull:
                    g_.vals[slot] = Val::null();
                    return 1;
                case ObjectNullMultiple256:
                case ObjectNullMultiple: {
                    // Members are read one slot at a time, so a run covering several of them has
                    // no meaning in a class record.
                    if (!inArray) badRecord(rec, "inside a class record");
                    uint32_t n = rec == ObjectNullMultiple256 ? in_.u8() : in_.count("null run", slotsLeft);
                    // A run of 0 would keep the loop in readBinaryArray() from advancing, and one
                    // longer than slotsLeft would step past the array's own slots. With 5 slots
                    // left, a run of 3 returns 3 and leaves 2 to read.
                    if (n == 0 || n > slotsLeft) fail("null run longer than the array");
                    return n;  // the slots are null already
                }
                case MemberReference: {
                    int32_t id = in_.i32();
                    // Index 0 is only a placeholder that marks the slot as a reference; resolve()
                    // overwrites it with the real index.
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
                    // The nested read can enlarge g_.vals, so its result is kept as an index and
                    // the slot is addressed only afterwards.
                    uint32_t obj = readInstance(rec, depth + 1);
                    g_.vals[slot] = Val::to(obj);
                    return 1;
                }
                // Array records land here too: an array can only be stored at top level and
                // reached through a MemberReference.
                default:
                    badRecord(rec, inArray ? "as an array element" : "as a member value");
            }
        }
    }

    uint32_t readStringRecord() {
        int32_t id = in_.i32();
        std::string_view s = in_.str();
        Obj o;
        o.kind = Kind::String;
        // For strings, first is an index into g_.strings and count is the length in bytes. Equal
        // texts in separate records stay separate objects.
        o.first = uint32_t(g_.strings.size());
        o.count = uint32_t(s.size());
        g_.strings.emplace_back(s);
        return addObj(o, id);
    }

    void readBinaryArray() {
        int32_t id = in_.i32();
        uint8_t kind = in_.u8();
        if (kind != 0) fail("only single-dimensional arrays are supported");
        if (in_.i32() != 1) fail("only arrays of rank 1 are supported");
        uint32_t len = in_.count("array length", lim_.maxArrayLength);
        BinType t = BinType(in_.u8());
        std::string name;
        if (t == BinType::Class) {
            name = canonical(in_.str());
            // Called only for its check that the library id was declared; the name it returns is
            // not used.
            libraryOf(in_.i32());
        } else if (t == BinType::SystemClass) {
            name = canonical(in_.str());
        } else {
            fail("array of an unsupported element type");
        }
        // Tested even for an empty or all-null array, whose elements would never bring the class
        // name to a check.
        if (!s_.find(name)) fail("array of a class not allowed: " + name);
        Obj o;
        o.kind = Kind::ClassArray;
        uint32_t before = uint32_t(g_.elemNames.size());
        // For arrays, cls indexes g_.elemNames and not g_.classes, since the element class may not
        // have appeared yet, or may never appear. It starts as the index a new name would get:
        // with two names known it is 2, and if no match replaces that, the push below puts the
        // name at 2.
        o.cls = uint32_t(g_.elemNames.size());
        for (uint32_t k = 0; k < before; ++k)
            if (g_.elemNames[k] == name) o.cls = k;
        if (o.cls == before) g_.elemNames.push_back(name);
        o.count = len;
        o.first = addVals(len);
        addObj(o, id);
        // k advances by the number of slots each record filled. For 5 elements stored as an
        // object, a null run of 3 and another object, it goes 1, 4, 5.
        uint32_t k = 0;
        while (k < len) k += readRef(o.first + k, 0, true, len - k);
    }

    void readPrimArray() {
        int32_t id = in_.i32();
        uint32_t len = in_.count("array length", lim_.maxArrayLength);
        Prim p = Prim(in_.u8());
        size_t sz = Graph::primSize(p);
        // A size of 0 marks types without a fixed width. They must stop here, as the writer later
        // divides by this size.
        if (sz == 0) fail("array of an unsupported primitive type");
        const uint8_t* bytes = in_.take(size_t(len) * sz);
        Obj o;
        o.kind = Kind::PrimArray;
        o.prim = p;
        o.first = uint32_t(g_.bytes.size());
        // For primitive arrays count is in bytes, not elements: 3 elements of 4 bytes give 12. The
        // writer divides it back.
        o.count = uint32_t(len * sz);
        g_.bytes.insert(g_.bytes.end(), bytes, bytes + o.count);
        addObj(o, id);
    }

    void resolve() {
        // Runs after the last record, when every id is known, so references to later objects
        // resolve just like those to earlier ones.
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
            // Must search the same name table that readBinaryArray() filled. If no array of this
            // element class was read, the index is -1, which no object's cls equals, so only null
            // fits the member.
            for (size_t k = 0; k < g_.elemNames.size(); ++k)
                if (g_.elemNames[k] == elem) return {Kind::ClassArray, Prim::None, int64_t(k)};
            return {Kind::ClassArray, Prim::None, -1};
        }
        return {Kind::Instance, Prim::None, g_.findClass(m.typeName)};
    }
    // Null fits every expectation. The kinds are compared before cls, because cls counts in
    // g_.classes for an instance but in g_.elemNames for a class array.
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
        // Expectations are worked out once per class and not per object, which spares a name
        // search for each value. This needs the complete class and element name lists, hence the
        // place after all records.
        std::vector<std::vector<Expect>> expects(g_.classes.size());
        for (size_t c = 0; c < g_.classes.size(); ++c)
            for (auto& m : g_.classes[c].members) expects[c].push_back(expectFor(m));
        // Translates an element name index into a class index, the number that instances carry in
        // cls.
        std::vector<int64_t> elemClass(g_.elemNames.size());
        for (size_t k = 0; k < g_.elemNames.size(); ++k) elemClass[k] = g_.findClass(g_.elemNames[k]);
        for (uint32_t i = 0; i < g_.objs.size(); ++i) {
            const Obj& o = g_.objs[i];
            if (o.kind == Kind::Instance) {
                const ClassDef& c = g_.classes[o.cls];
                for (size_t k = 0; k < c.members.size(); ++k) {
                    if (c.members[k].type == BinType::Primitive) continue;
                    const Val& v = g_.vals[o.first + k];
                    // A member that points straight back at its own object is refused as well.
                    // Longer cycles, such as a parent and child that refer to each other, pass.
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

bool read(std::string_view bytes, const Schema& schema, Graph& g, std::string* error,
          const ReadLimits& limits) {
    try {
        Reader(bytes, schema, g, limits).run();
        return true;
    } catch (const std::exception& e) {
        // The caller may pass no error string. Clearing the graph keeps a half-read one, with
        // unpatched references, from reaching the caller.
        if (error) *error = e.what();
        g.clear();
        return false;
    }
}

}  // namespace eng::nrbf
