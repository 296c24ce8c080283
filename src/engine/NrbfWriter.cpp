// The generic graph laid out as the platform serializer lays it out.
#include <algorithm>
#include <stdexcept>

#include "engine/Nrbf.h"

namespace eng::nrbf {

// At least doubles the buffer, so that many small writes cause few reallocations, and always
// leaves space for the k bytes asked for. With size 100, n = 90 and k = 20 the new size is
// max(200, 4206) = 4206.
void Out::grow(size_t k) { s.resize(std::max(s.size() * 2, n + k + 4096)); }

namespace {

void putU8(Out& o, uint8_t v) { *o.room(1) = char(v); }
// Written byte by byte, lowest first, so the result does not depend on the machine's byte order:
// 0x01020304 becomes 04 03 02 01.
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
    // The length prefix holds 7 bits per byte, so a 32-bit length needs at most 5. That many are
    // reserved up front and the unused ones handed back at the end. A length of 300 is written as
    // AC 02, so w is 2 and o.n drops by 3.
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
            // Singles are held as doubles in the graph. Narrowing one that was read from a float
            // gives back the same value.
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

// Writes the graph breadth first from the root. An object gets its id when it is first referenced
// and its record when the queue reaches it, so objects that nothing reachable refers to are left
// out. In ids_ and classId_, 0 means not yet assigned.
class Writer {
  public:
    Writer(std::string& out, const Graph& g, std::string_view lib) : o_(out), g_(g), lib_(lib) {}

    void run() {
        ids_.assign(g_.objs.size(), 0);
        classId_.assign(g_.classes.size(), 0);
        arrayClassWritten_ = false;
        // Only an estimate, to avoid repeated growth; Out::grow() covers a graph that needs more.
        o_.s.resize(std::max(o_.s.size(), o_.n + g_.vals.size() * 3 + g_.bytes.size() + 4096));
        // The root must have its id before any object is written, or a reference back to it would
        // queue it a second time. It gets 1, the library 2, and other objects count on from 3.
        ids_[g_.root] = next_++;
        libId_ = next_++;
        putU8(o_, Header);
        putI32(o_, ids_[g_.root]);
        // The reader skips this field. The two after it are the major and minor version, for which
        // it accepts only 1 and 0.
        putI32(o_, -1);
        putI32(o_, 1);
        putI32(o_, 0);
        putU8(o_, BinaryLibrary);
        putI32(o_, libId_);
        putString(o_, lib_);
        queue_.push_back(g_.root);
        // Indexed on purpose: writeObject() appends to queue_ during the loop, which could
        // invalidate iterators and must also extend the loop.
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
    // Inline value-type instances count downwards, so their ids never meet the positive ones from
    // next_.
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
                // The graph counts bytes here, while the record wants elements: 12 bytes of a
                // 4-byte type are written as 3.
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
            // Reached only when the root itself is a string, since writeRef() writes strings in
            // place and never queues them.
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
        // Only the first instance of a class carries the member names and types. Later ones name
        // that first record's id, which may be negative if it was a value-type instance.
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
            // Three separate passes, because the format stores all names, then all type bytes,
            // then the extra type data. Merging the loops would break readMetadata().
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
                // Picks the shortest form for a run of nulls: one null takes a single byte, 2 to
                // 255 take a one-byte count, and 256 or more a four-byte count. The limit is 256
                // because the count in the middle form is a uint8_t.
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
            // A string's text is written where it is first used, and later uses refer to that id.
            // The id is set before the text, as later references depend on it.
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
            // Value types are written in full at each use with a fresh id and are not entered in
            // ids_, so two references to one such object produce two copies.
            writeInstance(v.ref, nextValueId_--);
            return;
        }
        // The id is given out at the first reference, although the record follows later. The same
        // test ensures that an object is queued only once.
        if (ids_[v.ref] == 0) {
            ids_[v.ref] = next_++;
            queue_.push_back(v.ref);
        }
        putU8(o_, MemberReference);
        putI32(o_, ids_[v.ref]);
    }
};

}  // namespace

void writeTo(std::string& out, const Graph& g, std::string_view libraryName) {
    Writer(out, g, libraryName).run();
}

std::string write(const Graph& g, std::string_view libraryName) {
    std::string out;
    writeTo(out, g, libraryName);
    return out;
}

}  // namespace eng::nrbf
