/*
 * Checks that an object graph survives being written as .NET binary format records and read back,
 * that the reader accepts streams laid out differently from the writer's own, and that it refuses
 * damaged or foreign ones with a fitting error. testSchema() names the classes a stream may hold,
 * buildBox() fills a graph for the writer tests, and Bytes assembles streams by hand for the
 * reader tests. Expected ids and byte patterns depend on the member order in the schema and on the
 * objects buildBox() links, so these have to change together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/Nrbf.h"

using namespace eng::nrbf;

namespace {

// Names are compared exactly, and listName() puts this text inside the list's class name. Tests
// further down change one letter, the case or the version and expect a refusal each time.
const char* lib = "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Test classes: a Box with every kind of member, a Part it refers to and holds arrays and a
// list of, and an enumeration.
Schema testSchema() {
    Schema s;
    s.library = "Game";
    s.libraryFullName = lib;
    // The second flag marks the enumeration; the first, set only for the list below, marks a
    // system class. An enumeration is a class with the single Int32 member value__.
    s.classes.push_back({"Outer+Kind", false, true, {{"value__", BinType::Primitive, Prim::Int32, ""}}});
    s.classes.push_back({"Outer+Part",
                         false,
                         false,
                         {{"name", BinType::String, Prim::None, ""},
                          {"kind", BinType::Class, Prim::None, "Outer+Kind"},
                          {"w", BinType::Primitive, Prim::Int16, ""}}});
    s.classes.push_back({listName("Outer+Part", lib),
                         true,
                         false,
                         {{"_items", BinType::Class, Prim::None, "Outer+Part[]"},
                          {"_size", BinType::Primitive, Prim::Int32, ""},
                          {"_version", BinType::Primitive, Prim::Int32, ""}}});
    // Tests address members by position, so this order fixes the indexes: v[0] is b, v[6] is text,
    // v[9] is raw and v[12] is list.
    s.classes.push_back({"Outer+Box",
                         false,
                         false,
                         {{"b", BinType::Primitive, Prim::Boolean, ""},
                          {"u8", BinType::Primitive, Prim::Byte, ""},
                          {"s8", BinType::Primitive, Prim::SByte, ""},
                          {"i16", BinType::Primitive, Prim::Int16, ""},
                          {"i32", BinType::Primitive, Prim::Int32, ""},
                          {"f", BinType::Primitive, Prim::Single, ""},
                          {"text", BinType::String, Prim::None, ""},
                          {"again", BinType::String, Prim::None, ""},
                          {"none", BinType::String, Prim::None, ""},
                          {"raw", BinType::PrimitiveArray, Prim::Byte, ""},
                          {"one", BinType::Class, Prim::None, "Outer+Part"},
                          {"parts", BinType::Class, Prim::None, "Outer+Part[]"},
                          {"list", BinType::SystemClass, Prim::None, listName("Outer+Part", lib)}}});
    return s;
}

struct Built {
    Graph g;
    uint32_t shared = 0;
};

// A Box whose `one`, parts[0] and the list's first element are the same Part, with null runs
// of 1, 3 and 300 slots in its arrays.
Built buildBox(const Schema& s) {
    Built b;
    Graph& g = b.g;
    for (auto& c : s.classes) g.addClass(c);
    auto part = [&](const char* name, int kind, int w) {
        uint32_t p = g.newInstance(uint32_t(g.findClass("Outer+Part")));
        uint32_t k = g.newInstance(uint32_t(g.findClass("Outer+Kind")));
        g.values(k)[0] = Val::of(Prim::Int32, kind);
        g.values(p)[0] = Val::to(g.internString(name));
        g.values(p)[1] = Val::to(k);
        g.values(p)[2] = Val::of(Prim::Int16, w);
        return p;
    };
    uint32_t box = g.newInstance(uint32_t(g.findClass("Outer+Box")));
    b.shared = part("shared", 3, -7);
    uint32_t other = part("other", -1, 300);
    uint8_t raw[] = {1, 2, 250};
    uint32_t rawArr = g.newPrimArray(Prim::Byte, raw, 3);
    // Slots 0, 2 and 6 get filled, which leaves slot 1, slots 3 to 5 and slots 7 to 305 null. The
    // last run is 299 long, more than a one-byte count can hold, so it makes the writer use the
    // four-byte form.
    uint32_t parts = g.newClassArray("Outer+Part", 306);
    g.values(parts)[0] = Val::to(b.shared);
    g.values(parts)[2] = Val::to(other);  // a single null before, three after
    g.values(parts)[6] = Val::to(other);  // then a run of 299 nulls
    // As in a .NET list, the array has more slots than the list has items: four slots, a size of 1
    // and three nulls at the end.
    uint32_t items = g.newClassArray("Outer+Part", 4);
    g.values(items)[0] = Val::to(b.shared);
    uint32_t list = g.newInstance(uint32_t(g.findClass(listName("Outer+Part", lib))));
    g.values(list)[0] = Val::to(items);
    g.values(list)[1] = Val::of(Prim::Int32, 1);
    g.values(list)[2] = Val::of(Prim::Int32, 5);
    Val* v = g.values(box);
    v[0] = Val::of(Prim::Boolean, 1);
    v[1] = Val::of(Prim::Byte, 255);
    v[2] = Val::of(Prim::SByte, -128);
    v[3] = Val::of(Prim::Int16, -32768);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    v[4] = Val::of(Prim::Int32, -2147483647 - 1);
    v[5] = Val::real(Prim::Single, 0.1f);
    v[6] = Val::to(g.internString("Ἀθῆναι"));
    v[7] = Val::to(g.internString("Ἀθῆναι"));
    v[8] = Val::null();
    v[9] = Val::to(rawArr);
    v[10] = Val::to(b.shared);
    v[11] = Val::to(parts);
    v[12] = Val::to(list);
    g.root = box;
    return b;
}

// Little-endian record bytes for hand-made streams.
struct Bytes {
    std::string s;
    Bytes& u8(int v) {
        s.push_back(char(v));
        return *this;
    }
    Bytes& i32(int32_t v) {
        // The cast makes the shifts work on the bit pattern, so negative ids come out in two's
        // complement: -2 gives FE FF FF FF, and 306 gives 32 01 00 00.
        for (int k = 0; k < 4; ++k) s.push_back(char(uint32_t(v) >> (8 * k)));
        return *this;
    }
    Bytes& str(std::string_view t) {
        // The length goes out in groups of seven bits, lowest first, with the top bit set while
        // more follow: 10 gives 0A and 200 gives C8 01. It counts bytes, not characters.
        uint32_t n = uint32_t(t.size());
        while (n >= 0x80) {
            s.push_back(char((n & 0x7F) | 0x80));
            n >>= 7;
        }
        s.push_back(char(n));
        s += t;
        return *this;
    }
    Bytes& header(int32_t root) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Bytes& library(int32_t id, std::string_view name = lib) { return u8(0x0C).i32(id).str(name); }
    // A Part's full class record: id, name member as a string record, kind inline, w.
    Bytes& partClass(int32_t id, int32_t lib) {
        // The type bytes 1, 4 and 0 stand for string, class and primitive. The last two carry
        // extra data, the class name with its library id and 7 for Int16, and the record's own
        // library id closes it. The caller must append the values of name, kind and w in that
        // order. Here lib is an id and hides the constant of that name.
        u8(0x05).i32(id).str("Outer+Part").i32(3).str("name").str("kind").str("w");
        return u8(1).u8(4).u8(0).str("Outer+Kind").i32(lib).u8(7).i32(lib);
    }
    Bytes& kindClass(int32_t id, int32_t lib, int32_t value) {
        return u8(0x05).i32(id).str("Outer+Kind").i32(1).str("value__").u8(0).u8(8).i32(lib).i32(value);
    }
};

// A minimal stream the way the platform writes a Part: root Part with name, inline enum
// value with a negative id, in library `libId`.
Bytes platformPart(int32_t rootId, int32_t libId, int32_t kindId) {
    Bytes b;
    b.header(rootId).library(libId);
    // With root 1 the string gets id 8, which gives the bytes 06 08 00 00 00 that several
    // rejection cases search for; another offset would leave them without a match.
    b.partClass(rootId, libId).u8(0x06).i32(rootId + 7).str("p");
    b.kindClass(kindId, libId, 4).u8(0x10).u8(0);  // w = 16
    b.u8(0x0B);
    return b;
}

Schema partOnly() {
    Schema s = testSchema();
    return s;
}

}  // namespace

TEST(Nrbf, RoundTripKeepsValuesAndSharing) {
    Schema s = testSchema();
    Built b = buildBox(s);
    std::string bytes = write(b.g, lib);
    Graph r;
    std::string err;
    ASSERT_TRUE(read(bytes, s, r, &err)) << err;
    ASSERT_EQ(r.classOf(r.root).name, "Outer+Box");
    const Val* v = r.values(r.root);
    EXPECT_EQ(v[0].i, 1);
    EXPECT_EQ(v[1].i, 255);
    EXPECT_EQ(v[2].i, -128);
    EXPECT_EQ(v[3].i, -32768);
    EXPECT_EQ(v[4].i, -2147483647 - 1);
    EXPECT_EQ(float(v[5].d), 0.1f);
    EXPECT_EQ(r.stringOf(v[6].ref), "Ἀθῆναι");
    EXPECT_EQ(v[7].ref, v[6].ref) << "a repeated string is one string record";
    EXPECT_EQ(v[8].tag, Val::Null);
    ASSERT_EQ(r.objs[v[9].ref].count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.arrayBytes(v[9].ref)), 3), "\x01\x02\xFA");

    // One Part object behind `one`, parts[0] and the list's first item.
    uint32_t one = v[10].ref;
    const Val* parts = r.values(v[11].ref);
    ASSERT_EQ(r.objs[v[11].ref].count, 306u);
    EXPECT_EQ(parts[0].ref, one);
    const Val* list = r.values(v[12].ref);
    EXPECT_EQ(r.values(list[0].ref)[0].ref, one);
    EXPECT_EQ(list[1].i, 1);
    EXPECT_EQ(list[2].i, 5);
    for (uint32_t k = 1; k < 306; ++k) EXPECT_EQ(parts[k].tag, k == 2 || k == 6 ? Val::Ref : Val::Null) << k;
    EXPECT_EQ(parts[2].ref, parts[6].ref);
    EXPECT_EQ(r.stringOf(r.values(one)[0].ref), "shared");
    EXPECT_EQ(r.values(r.values(one)[1].ref)[0].i, 3);
    EXPECT_EQ(r.values(one)[2].i, -7);
    EXPECT_EQ(r.values(r.values(parts[2].ref)[1].ref)[0].i, -1);

    // Writing what was read gives the same bytes.
    EXPECT_EQ(write(r, lib), bytes);
}

TEST(Nrbf, WriterLaysOutRecordsAsThePlatformDoes) {
    Schema s = testSchema();
    Built b = buildBox(s);
    std::string bytes = write(b.g, lib);
    // Header with root 1, then our library as id 2, then the root's class record.
    Bytes head;
    // Ids run on from there: text is 3, then come the objects the root refers to, with raw 4, the
    // shared Part 5, parts 6 and list 7.
    head.header(1).library(2).u8(0x05).i32(1).str("Outer+Box");
    ASSERT_GE(bytes.size(), head.s.size());
    EXPECT_EQ(bytes.substr(0, head.s.size()), head.s);
    EXPECT_EQ(bytes.back(), '\x0B');
    // Values of the root: the arrays and the Part are member references (0x09), never inline.
    auto at = bytes.find(std::string("\x06", 1) +
                         std::string("\x03\x00\x00\x00", 4));  // "text" string record, id 3
    ASSERT_NE(at, std::string::npos);
    // Skips the record type and id (5 bytes), the length (1 byte, as the text is shorter than 128
    // bytes) and the text itself.
    size_t p = at + 5 + 1 + std::strlen("Ἀθῆναι");
    EXPECT_EQ(bytes[p], '\x09') << "repeated string as a reference";
    EXPECT_EQ(bytes.substr(p + 1, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(bytes[p + 5], '\x0A') << "null string";
    // A reference is a type byte and a four-byte id, hence the step of 5; the 6 skips the
    // reference for again and the one-byte null for none. The four are raw, one, parts and list.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bytes[p + 6 + 5 * k], '\x09') << "member " << k << " out of line";
    // The null runs of the 306-slot array: one single null, a run of three, a run of 299.
    EXPECT_NE(bytes.find(std::string("\x0D\x03", 2)), std::string::npos);
    // The count is 0x012B = 256 + 43 = 299. Type 0E holds it in four bytes where 0D has only one.
    EXPECT_NE(bytes.find(std::string("\x0E\x2B\x01\x00\x00", 5)), std::string::npos);
    // The list is a system class record; the second Part reuses the first one's metadata.
    EXPECT_NE(bytes.find(Bytes().u8(4).i32(7).str(listName("Outer+Part", lib)).s), std::string::npos);
    EXPECT_NE(bytes.find(Bytes().u8(7).i32(6).u8(0).i32(1).i32(306).u8(4).str("Outer+Part").i32(2).s),
              std::string::npos);
    // Record type 1 carries a new id and the id of an object whose class record is already
    // written, here 5 for the shared Part, and then only values.
    EXPECT_NE(bytes.find(Bytes().u8(1).i32(9).i32(5).s), std::string::npos) << "second Part by ClassWithId";
    EXPECT_NE(bytes.find(Bytes().u8(1).i32(-2).i32(-1).s), std::string::npos) << "second enum value inline";
}

TEST(Nrbf, ReadsWhatThePlatformSerializerWrites) {
    Schema s = partOnly();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Negative id of an inline enum value, ids with gaps, the library given a high id.
    cases.push_back({"negative enum id and gaps", platformPart(1, 40, -5).s});
    // The enum's class met a second time through ClassWithId, a string referenced after its
    // first use, and a list written as a class record of an explicit system library.
    {
        Bytes b;
        b.header(1).library(2);
        b.u8(0x05).i32(1).str("Outer+Box").i32(13);
        for (const char* n :
             {"b", "u8", "s8", "i16", "i32", "f", "text", "again", "none", "raw", "one", "parts", "list"})
            b.str(n);
        // Six primitives, three strings, a primitive array (7) and three classes. The list is
        // declared as 4, a class with a named library, though the schema has it as a system class,
        // and the reader must take both.
        for (int t : {0, 0, 0, 0, 0, 0, 1, 1, 1, 7, 4, 4, 4}) b.u8(t);
        b.u8(1).u8(2).u8(10).u8(7).u8(8).u8(11).u8(2);
        // Library 9 is mentioned here before its own record appears further down, so the reader
        // cannot insist that a library is defined at first mention.
        b.str("Outer+Part").i32(2).str("Outer+Part[]").i32(2).str(listName("Outer+Part", lib)).i32(9);
        b.i32(2);
        b.u8(1).u8(7).u8(0xFF).u8(0x34).u8(0x12).i32(99).i32(0x3F800000);
        b.u8(0x06).i32(20).str("x").u8(0x09).i32(20).u8(0x0A);
        b.u8(0x09).i32(30).u8(0x09).i32(31).u8(0x09).i32(32).u8(0x09).i32(33);
        b.u8(0x0F).i32(30).i32(2).u8(2).u8(5).u8(6);
        b.partClass(31, 2).u8(0x09).i32(20).kindClass(-3, 2, 8).u8(1).u8(0);
        b.u8(0x07).i32(32).u8(0).i32(1).i32(300).u8(4).str("Outer+Part").i32(2);
        // One reference and two null runs fill the array: 1 + 255 + 44 = 300. Runs in a row have
        // to be accepted, although the writer puts a long gap into a single four-byte run.
        b.u8(0x09).i32(31).u8(0x0D).u8(255).u8(0x0D).u8(44);
        b.library(9, "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089");
        b.u8(0x05).i32(33).str(listName("Outer+Part", lib)).i32(3).str("_items").str("_size").str("_version");
        b.u8(4).u8(0).u8(0).str("Outer+Part[]").i32(2).u8(8).u8(8).i32(9);
        b.u8(0x09).i32(34).i32(1).i32(1);
        b.u8(0x07).i32(34).u8(0).i32(1).i32(4).u8(4).str("Outer+Part").i32(2);
        // Part 35 borrows the class record of Part 31, and its enum -4 borrows that of -3, so only
        // values follow: name q, kind 2, w 3.
        b.u8(0x01).i32(35).i32(31).u8(0x06).i32(36).str("q").u8(0x01).i32(-4).i32(-3).i32(2).u8(3).u8(0);
        b.u8(0x0E).i32(3);
        b.u8(0x0B);
        cases.push_back({"box", b.s});
    }
    for (auto& c : cases) {
        Graph g;
        std::string err;
        EXPECT_TRUE(read(c.bytes, s, g, &err)) << c.what << ": " << err;
    }

    Graph g;
    ASSERT_TRUE(read(cases[1].bytes, s, g));
    const Val* v = g.values(g.root);
    EXPECT_EQ(v[7].ref, v[6].ref);
    EXPECT_EQ(v[4].i, 99);
    EXPECT_EQ(float(v[5].d), 1.0f);
    EXPECT_EQ(g.values(v[10].ref)[2].i, 1);
    const Val* parts = g.values(v[11].ref);
    EXPECT_EQ(parts[0].ref, v[10].ref) << "shared Part";
    EXPECT_EQ(g.values(g.values(v[10].ref)[1].ref)[0].i, 8);
    const Val* list = g.values(v[12].ref);
    EXPECT_EQ(g.classOf(v[12].ref).name, listName("Outer+Part", lib)) << "list renamed to our library";
    const Val* items = g.values(list[0].ref);
    EXPECT_EQ(g.stringOf(g.values(items[0].ref)[0].ref), "q");
    EXPECT_EQ(g.values(g.values(items[0].ref)[1].ref)[0].i, 2) << "enum met again through ClassWithId";
    EXPECT_EQ(g.values(items[0].ref)[2].i, 3);

    // Names are taken exactly: a list of a class from a library spelt any other way is refused.
    for (const char* bad : {"Game, VXrsion=1.0.0.0", "game, Version=1.0.0.0", "Game, Version=2.0.0.0"}) {
        std::string b = cases[1].bytes;
        const std::string from = "[[Outer+Part, Game, Version=1.0.0.0";
        const size_t at = b.find(from);
        ASSERT_NE(at, std::string::npos);
        // Replaces the first match, which lies in the member types of Box. The new text has the
        // same length, so the length prefix still holds and only the name is wrong.
        b.replace(at, from.size(), std::string("[[Outer+Part, ") + bad);
        Graph bg;
        std::string err;
        EXPECT_FALSE(read(b, s, bg, &err)) << bad;
        EXPECT_NE(err.find("another library"), std::string::npos) << bad << ": " << err;
    }
}

TEST(Nrbf, RejectsMalformedOrForeignStreams) {
    Schema s = partOnly();
    const std::string good = platformPart(1, 2, -1).s;
    // Changes the first match only. If a pattern is absent, the expectation reports it before
    // replace() throws on npos, so the log names the pattern that no longer fits.
    auto patched = [&](std::string from, std::string to) {
        std::string b = good;
        auto at = b.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return b.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* expect;  // part of the error text
    };
    // Patterns with zero bytes get an explicit length, as a plain literal would end at the first
    // zero. Cutting 3 bytes takes w and the end record, cutting 1 just the end record. Length 7F
    // asks for 127 bytes where far fewer are left, and metadata id 77 belongs to no object. The
    // self reference does find object 1, but that is a Part and not the string that name needs.
    std::vector<Case> cases = {
        {"empty", "", "header"},
        {"truncated", good.substr(0, good.size() - 3), "end of file"},
        {"no message end", good.substr(0, good.size() - 1), "end of file"},
        {"trailing bytes", good + "x", "after the end"},
        {"class not allowed", patched("\x0AOuter+Part", "\x0AOuter+Evil"), "not allowed"},
        {"wrong member name", patched("\x04name", "\x04nome"), "member 0"},
        {"wrong member type", patched(std::string("\x01\x04\x00", 3), std::string("\x01\x04\x01", 3)),
         "wrong type"},
        {"foreign library", patched("Game, Version", "Evil, Version"), "unknown library"},
        {"library name misspelt", patched("Version=1.0.0.0", "VXrsion=1.0.0.0"), "unknown library"},
        {"library name in other case", patched("Game, Version", "game, Version"), "unknown library"},
        {"library of another version", patched("Version=1.0.0.0", "Version=1.0.0.1"), "unknown library"},
        {"class name in other case", patched("\x0AOuter+Part", "\x0Aouter+Part"), "not allowed"},
        {"unknown record",
         patched(std::string("\x06\x08\x00\x00\x00", 5), std::string("\x13\x08\x00\x00\x00", 5)),
         "unknown record type 0x13"},
        {"string too long for the file", patched(std::string("\x01p", 2), std::string("\x7Fp", 2)),
         "end of file"},
        {"string not UTF-8", patched(std::string("\x01p", 2), std::string("\x01\xFF", 2)), "UTF-8"},
        {"missing reference",
         patched(std::string("\x06\x08\x00\x00\x00\x01p", 7), std::string("\x09\x63\x00\x00\x00", 5)),
         "missing object 99"},
        {"reference to itself",
         patched(std::string("\x06\x08\x00\x00\x00\x01p", 7), std::string("\x09\x01\x00\x00\x00", 5)),
         "wrong kind"},
        {"null run in a class",
         patched(std::string("\x06\x08\x00\x00\x00\x01p", 7), std::string("\x0D\x01", 2)),
         "inside a class record"},
        {"missing class metadata",
         patched(
             std::string(
                 "\x05\xFF\xFF\xFF\xFF\x0AOuter+Kind\x01\x00\x00\x00\x07value__\x00\x08\x02\x00\x00\x00", 34),
             std::string("\x01\xFF\xFF\xFF\xFF\x77\x00\x00\x00", 9)),
         "metadata"},
    };
    {
        Bytes b;
        b.header(1).library(2).library(2).u8(0x0B);
        cases.push_back({"library twice", b.s, "library id used twice"});
    }
    {
        Bytes b;
        // The message shows that the limit is checked before the bytes left, which are too few as
        // well. The next case, with 1000 bytes, passes the limit and fails on the second check.
        b.header(1).library(2).u8(0x0F).i32(1).i32(0x7FFFFFFF).u8(2).u8(0x0B);
        cases.push_back({"array longer than allowed", b.s, "too large"});
    }
    {
        Bytes b;
        b.header(1).library(2).u8(0x0F).i32(1).i32(1000).u8(2).u8(0x0B);
        cases.push_back({"array longer than the file", b.s, "end of file"});
    }
    {
        Bytes b;
        b.header(1)
            .library(2)
            .u8(0x07)
            .i32(1)
            .u8(0)
            .i32(1)
            .i32(3)
            .u8(4)
            .str("Outer+Part")
            .i32(2)
            .u8(0x0D)
            .u8(4)
            .u8(0x0B);
        cases.push_back({"null run past the array", b.s, "null run"});
    }
    {
        Bytes b;
        b.header(1)
            .library(2)
            .u8(0x07)
            .i32(1)
            .u8(0)
            .i32(1)
            .i32(1)
            .u8(4)
            .str("Outer+Part")
            .i32(2)
            .u8(0x06)
            .i32(2)
            .str("s")
            .u8(0x0B);
        cases.push_back({"string where a Part belongs", b.s, "wrong kind"});
    }
    {
        Bytes b;
        // A complete array with its one slot null, so the only thing wrong is that the header
        // names it as the root.
        b.header(1)
            .library(2)
            .u8(0x07)
            .i32(1)
            .u8(0)
            .i32(1)
            .i32(1)
            .u8(4)
            .str("Outer+Part")
            .i32(2)
            .u8(0x0A)
            .u8(0x0B);
        cases.push_back({"root is an array", b.s, "root"});
    }
    {
        Bytes b;
        b.header(5).library(2).u8(0x06).i32(5).str("a").u8(0x06).i32(5).str("b").u8(0x0B);
        cases.push_back({"id used twice", b.s, "used twice"});
    }
    {
        // Parts nested inline, each in the next one's kind slot, deeper than the cap.
        Bytes b;
        b.header(1).library(2);
        // The first Part carries the class record and the others refer to it, with ids 2 to 40.
        // Each has a null name and then the next Part as its kind. The stream holds no enum value
        // and no end record, so the expected message also needs the depth check to come before
        // either is noticed.
        for (int k = 0; k < 40; ++k) {
            if (k == 0)
                b.partClass(1, 2);
            else
                b.u8(0x01).i32(1 + k).i32(1);
            b.u8(0x0A);
        }
        cases.push_back({"nesting", b.s, "nested too deeply"});
    }
    for (auto& c : cases) {
        Graph g;
        std::string err;
        EXPECT_FALSE(read(c.bytes, s, g, &err)) << c.what;
        // Refusal alone is not enough: matching the message shows that a case failed for its own
        // reason and not on some earlier check.
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}
