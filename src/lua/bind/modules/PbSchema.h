#pragma once
// The message and enum types one "pb" state knows, built from serialized FileDescriptorSets
// (what `protoc -o` writes) into a compact form the codec walks directly. Types are found by
// full name (".pkg.Name"); a field names its type and is linked to it after every change, so
// a set may refer to types that come later, or never: an unresolved message type behaves as
// an empty message, an unresolved enum as bare numbers. Loading a type again replaces it.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rook::lua {

class PbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// FieldDescriptorProto.Type numbers.
enum class PbScalar : std::uint8_t {
    Double = 1, Float = 2, Int64 = 3, UInt64 = 4, Int32 = 5, Fixed64 = 6, Fixed32 = 7, Bool = 8,
    String = 9, Group = 10, Message = 11, Bytes = 12, UInt32 = 13, Enum = 14, SFixed32 = 15,
    SFixed64 = 16, SInt32 = 17, SInt64 = 18,
};

// The wire type a value of `type` travels as (packed arrays aside).
int PbWireType(PbScalar type) noexcept;
// "int32", "string", ... ; "message", "enum" and "group" for the composite kinds.
const char* PbScalarName(PbScalar type) noexcept;
bool PbPackable(PbScalar type) noexcept;

struct PbType;

struct PbField {
    std::string name;
    std::int32_t number = 0;
    PbScalar type = PbScalar::Int32;
    bool repeated = false;
    bool packed = false;
    // Written even when it holds the zero value, and absent from the defaults when unset:
    // proto2 fields, proto3 `optional` fields, oneof members and messages.
    bool presence = false;
    int oneof = -1;               // index into the owner's oneofs
    std::string typeName;         // for messages and enums, as the descriptor names it
    std::string scope;            // the package or message the name is looked up from
    bool hasDefault = false;
    std::string defaultText;      // as the descriptor writes it
    const PbType* resolved = nullptr;
    int nameSlot = 0;             // this name's place in the state's table of Lua strings
    // Linked: the wire type of one value and its tag, encoded.
    std::uint8_t wire = 0;
    std::uint8_t tagSize = 0;
    char tag[5] = {};
};

struct PbEnumValue {
    std::string name;
    std::int32_t number = 0;
    int nameSlot = 0;
};

struct PbType {
    std::string name;       // ".pkg.Outer.Inner"
    std::string basename;   // "Inner"
    bool isEnum = false;
    bool isMap = false;
    bool proto3 = false;    // proto3 semantics: implicit presence, open enums
    std::vector<PbField> own;               // declared fields
    std::vector<std::string> oneofs;
    std::vector<PbEnumValue> values;        // enums, in declaration order
    int nameSlot = 0;

    // Linked after every change: own fields and the extensions aimed at this type, by number.
    std::vector<const PbField*> fields;
    // Inline: the decoder asks once a field it reads.
    const PbField* FindField(std::int32_t number) const noexcept {
        if (number >= 0 && static_cast<std::size_t>(number) < byNumber.size()) {
            const std::int32_t i = byNumber[static_cast<std::size_t>(number)];
            return i ? fields[static_cast<std::size_t>(i - 1)] : nullptr;
        }
        return FindSparseField(number);
    }
    const PbField* FindSparseField(std::int32_t number) const noexcept;
    const PbField* FindField(std::string_view name) const noexcept;
    const PbEnumValue* FindValue(std::int32_t number) const noexcept;
    const PbEnumValue* FindValue(std::string_view name) const noexcept;

    // Which of the first 256 own fields take a value from the defaults when the bytes leave
    // them out (singular scalars without presence): a decode that set them all has no
    // defaults to fill.
    std::uint64_t implicitDefaults[4] = {};
    std::vector<std::int32_t> byNumber;      // dense index for small numbers: field index + 1
    std::unordered_map<std::string_view, const PbField*> byName;
    std::unordered_map<std::string_view, const PbEnumValue*> valueByName;
    std::unordered_map<std::int32_t, const PbEnumValue*> valueByNumber;
};

class PbSchema {
public:
    // Adds the files of a serialized FileDescriptorSet; throws PbError with the offset where
    // reading stopped (`offset`) when the bytes are not one.
    void Load(std::string_view serializedSet, std::size_t& offset);
    void Clear();
    // Forgets one type (and nothing else); false when there is none of that name.
    bool Clear(std::string_view name);

    // By full name, with or without the leading ".": null when unknown.
    const PbType* Find(std::string_view name) const;
    const std::map<std::string, std::unique_ptr<PbType>, std::less<>>& Types() const noexcept { return types_; }

    // Codec runs under way: the schema must not change under them (a hook could try).
    int busy = 0;
    // Changes with every change of any schema: what was looked up before still holds while
    // it is the same.
    std::uint64_t Generation() const noexcept { return generation_; }

    // The names given a slot since the last call, for the state's table of Lua strings;
    // slots only grow, so a slot stays valid for as long as the state lives.
    std::vector<std::pair<int, std::string>> TakeNewNames();

private:
    void Link();
    const PbType* Resolve(const std::string& name, const std::string& scope) const;

    std::map<std::string, std::unique_ptr<PbType>, std::less<>> types_;
    // Extension fields by the name of the type they extend, kept until that type exists.
    struct Extension {
        std::string extendee;
        std::string scope;
        std::unique_ptr<PbField> field;
    };
    std::vector<Extension> extensions_;
    int nameCount_ = 0;
    std::vector<std::pair<int, std::string>> newNames_;
    std::uint64_t generation_ = 0;
};

}  // namespace rook::lua
