/*
 * Holds the shared parts of the record format: name helpers, the checked reads of counts and
 * strings, and the builders of the generic graph. Bad input met while reading ends in fail, which
 * throws ReadError, so the readers return only valid values. Graph objects are small entries in
 * objs that point by index into shared pools (vals, strings, bytes); the private maps turn names
 * and texts back into indices and must be cleared together with the pools they describe.
 */
#include "engine/Nrbf.h"

#include <cstdio>

// What the generic graph and the schema-specific codecs share: names, strings, the cursor.
namespace eng::nrbf {

namespace {

// Removes plain spaces only; the result still points into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// The simple name of an assembly's full name ("Oikist, Version=..." gives "Oikist").
std::string_view simpleName(std::string_view full) { return trim(full.substr(0, full.find(','))); }

// The system library's full name, as the platform's serializer writes it.
constexpr std::string_view mscorlibFullName =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// Library names are taken only exactly as written: ours, or the system library's.
bool exactLibraryName(std::string_view full, std::string_view ours) {
    return full == ours || full == mscorlibFullName;
}

// Folds only ASCII A to Z; other bytes, including those of multi-byte UTF-8 characters, must match
// exactly.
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
    // The first comma ends the class name, and later ones belong to the assembly's full name:
    // "A.B, Lib, Version=1" gives "A.B" and "Lib, Version=1".
    size_t comma = name.find(',');
    if (comma == std::string_view::npos) return false;
    cls = trim(name.substr(0, comma));
    assembly = trim(name.substr(comma + 1));
    // A bracket in the element name means an array or a nested generic, and both are refused. The
    // outputs are already set by now, so callers must go by the result.
    return !cls.empty() && cls.find('[') == std::string_view::npos;
}

void fail(const std::string& why) { throw ReadError(why); }

void badRecord(uint8_t rec, const char* where) {
    // Indexed by the record byte, so the order must follow Rec from 0x00 to 0x11.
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
    std::string n =
        rec <= 0x11 ? std::string(names[rec]) + " (" + hex + ")" : std::string("unknown record type ") + hex;
    fail(n + " not allowed " + where);
}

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
        // Checked before the continuation bytes are read, so a sequence cut off at the end fails
        // instead of reading past it.
        if (i + size_t(len) > n) return false;
        for (int k = 1; k < len; ++k) {
            uint8_t d = uint8_t(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, values above 0x10FFFF and surrogates. For example, C0 80 decodes
        // to 0 in two bytes, below the 0x80 that two bytes must reach.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(len);
    }
    return true;
}

void Cursor::badBool(uint8_t b) { fail("boolean value " + std::to_string(b)); }

uint32_t Cursor::count(const char* what, uint32_t cap) {
    const int32_t n = i32();
    // The sign is tested before the cast; -1 would otherwise become 4294967295 and be reported as
    // too large.
    if (n < 0) fail(std::string("negative ") + what);
    if (uint32_t(n) > cap) fail(std::string(what) + " too large: " + std::to_string(n));
    return uint32_t(n);
}

std::string_view Cursor::str() {
    uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
        // Allows at most five length bytes, at shifts 0 to 28, so the shift stays below the width
        // of n.
        if (shift > 28) fail("bad string length");
        const uint8_t b = u8();
        // Low seven bits come first, and a set high bit means more follow: AC 02 gives 44 + (2 <<
        // 7) = 300.
        n |= uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    if (n > maxStr_) fail("string too long");
    // The view is valid only as long as the stream's bytes are; take fails if fewer than n are
    // left.
    std::string_view s(reinterpret_cast<const char*>(take(n)), n);
    if (!validUtf8(s)) fail("string is not valid UTF-8");
    return s;
}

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
        // Char, Decimal and None have no size here, so callers can read 0 as not supported.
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

// Class indices stay valid because classes and classIndex_ are both kept. The interned and element
// maps must go, since they hold indices into the pools emptied here.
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

// Matches by name alone: if the name is known, the first definition stays and the members of c are
// ignored.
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

// Takes one run of vals, a slot per member in declaration order, each Null until filled. cls must
// be a valid index. Growing vals can move it, so pointers from values() must be fetched again
// after this call.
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

// Always makes a new object, even for repeated text, and does not enter it in interned_, so
// internString will not find it.
uint32_t Graph::newString(std::string s) {
    Obj o;
    o.kind = Kind::String;
    o.first = uint32_t(strings.size());
    o.count = uint32_t(s.size());
    strings.push_back(std::move(s));
    objs.push_back(o);
    return uint32_t(objs.size() - 1);
}

// The first use creates the string object, and later uses of the same text return its index.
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
    // Counts bytes, not elements: three Int32 values give 12.
    o.count = uint32_t(n * primSize(p));
    const uint8_t* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + o.count);
    objs.push_back(o);
    return uint32_t(objs.size() - 1);
}

// The element class is kept by name in elemNames, one entry per distinct name, so it need not be
// in classes. Elements start as Null, and vals may move as in newInstance.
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

// The pointer goes into classes and is lost if that vector changes; null means the name is not
// allowed.
const ClassDef* Schema::find(std::string_view name) const {
    for (auto& c : classes)
        if (c.name == name) return &c;
    return nullptr;
}

// Builds the form parseListName splits again, with the class name before the first comma.
std::string listName(std::string_view cls, std::string_view libraryFullName) {
    std::string s(listPrefix);
    s += cls;
    s += ", ";
    s += libraryFullName;
    s += "]]";
    return s;
}

}  // namespace eng::nrbf
