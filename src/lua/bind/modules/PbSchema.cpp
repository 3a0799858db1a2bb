#include "lua/bind/modules/PbSchema.h"

#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>
#include <utility>

namespace rook::lua {

namespace gpb = google::protobuf;

int PbWireType(PbScalar type) noexcept {
    switch (type) {
        case PbScalar::Double: case PbScalar::Fixed64: case PbScalar::SFixed64: return 1;
        case PbScalar::Float: case PbScalar::Fixed32: case PbScalar::SFixed32: return 5;
        case PbScalar::String: case PbScalar::Bytes: case PbScalar::Message: return 2;
        case PbScalar::Group: return 3;
        default: return 0;
    }
}

const char* PbScalarName(PbScalar type) noexcept {
    static const char* const kNames[] = {"?",       "double",  "float",   "int64",    "uint64",   "int32",  "fixed64",
                                         "fixed32", "bool",    "string",  "group",    "message",  "bytes",  "uint32",
                                         "enum",    "sfixed32", "sfixed64", "sint32", "sint64"};
    const auto i = static_cast<unsigned>(type);
    return i < std::size(kNames) ? kNames[i] : "?";
}

bool PbPackable(PbScalar type) noexcept {
    return type != PbScalar::String && type != PbScalar::Bytes && type != PbScalar::Message && type != PbScalar::Group;
}

const PbField* PbType::FindSparseField(std::int32_t number) const noexcept {
    auto it = std::lower_bound(fields.begin(), fields.end(), number,
                               [](const PbField* f, std::int32_t n) { return f->number < n; });
    return it != fields.end() && (*it)->number == number ? *it : nullptr;
}

const PbField* PbType::FindField(std::string_view text) const noexcept {
    auto it = byName.find(text);
    return it == byName.end() ? nullptr : it->second;
}

const PbEnumValue* PbType::FindValue(std::int32_t number) const noexcept {
    auto it = valueByNumber.find(number);
    return it == valueByNumber.end() ? nullptr : it->second;
}

const PbEnumValue* PbType::FindValue(std::string_view text) const noexcept {
    auto it = valueByName.find(text);
    return it == valueByName.end() ? nullptr : it->second;
}

namespace {

std::string WithDot(std::string_view name) {
    if (!name.empty() && name.front() == '.') return std::string(name);
    std::string full(1, '.');
    full += name;
    return full;
}

// Where the top level of `bytes` stops being a well-formed message: the offset a failed
// load reports.
std::size_t FirstFault(std::string_view bytes) {
    std::size_t i = 0;
    auto varint = [&](std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (i >= bytes.size()) return false;
            const auto b = static_cast<unsigned char>(bytes[i++]);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    while (i < bytes.size()) {
        const std::size_t start = i;
        std::uint64_t tag = 0;
        std::uint64_t v = 0;
        if (!varint(tag) || (tag >> 3) == 0) return start;
        switch (tag & 7) {
            case 0: if (!varint(v)) return start; break;
            case 1: if (bytes.size() - i < 8) return start; i += 8; break;
            case 5: if (bytes.size() - i < 4) return start; i += 4; break;
            case 2: if (!varint(v) || v > bytes.size() - i) return start; i += v; break;
            default: return start;
        }
    }
    return bytes.size();
}

class FileReader {
public:
    FileReader(const gpb::FileDescriptorProto& file, std::map<std::string, std::unique_ptr<PbType>, std::less<>>& types,
               std::vector<std::pair<std::string, std::pair<std::string, PbField>>>& extensions)
        : types_(types), extensions_(extensions) {
        proto3_ = file.syntax() == "proto3";
        editions_ = file.syntax() == "editions";
        const std::string scope = file.package().empty() ? std::string() : WithDot(file.package());
        for (const auto& e : file.enum_type()) AddEnum(e, scope);
        for (const auto& m : file.message_type()) AddMessage(m, scope);
        for (const auto& x : file.extension()) AddExtension(x, scope);
    }

private:
    void AddEnum(const gpb::EnumDescriptorProto& e, const std::string& scope) {
        auto type = std::make_unique<PbType>();
        type->name = scope + "." + e.name();
        type->basename = e.name();
        type->isEnum = true;
        type->proto3 = proto3_ || editions_;
        for (const auto& v : e.value()) type->values.push_back({v.name(), v.number(), 0});
        types_[type->name] = std::move(type);
    }

    PbField MakeField(const gpb::FieldDescriptorProto& f, const std::string& scope, bool inOneof) {
        PbField field;
        field.name = f.name();
        field.number = f.number();
        field.type = f.has_type() ? static_cast<PbScalar>(f.type()) : PbScalar::Message;
        field.repeated = f.label() == gpb::FieldDescriptorProto::LABEL_REPEATED;
        field.typeName = f.type_name();
        field.scope = scope;
        if (field.type == PbScalar::Message || field.type == PbScalar::Enum || field.type == PbScalar::Group) {
            if (!f.has_type() && f.type_name().empty()) field.type = PbScalar::Int32;
        }
        if (field.repeated && PbPackable(field.type)) {
            if (f.options().has_packed()) {
                field.packed = f.options().packed();
            } else {
                field.packed = proto3_ || editions_;
            }
        }
        const bool message = field.type == PbScalar::Message || field.type == PbScalar::Group;
        field.presence = !field.repeated && (!proto3_ || f.proto3_optional() || inOneof || message);
        field.hasDefault = f.has_default_value();
        field.defaultText = f.default_value();
        return field;
    }

    void AddMessage(const gpb::DescriptorProto& m, const std::string& scope) {
        auto type = std::make_unique<PbType>();
        type->name = scope + "." + m.name();
        type->basename = m.name();
        type->proto3 = proto3_;
        type->isMap = m.options().map_entry();
        for (const auto& o : m.oneof_decl()) type->oneofs.push_back(o.name());
        std::vector<bool> synthetic(type->oneofs.size(), false);
        for (const auto& f : m.field()) {
            if (f.proto3_optional() && f.has_oneof_index() && f.oneof_index() >= 0 &&
                static_cast<std::size_t>(f.oneof_index()) < synthetic.size()) {
                synthetic[static_cast<std::size_t>(f.oneof_index())] = true;
            }
        }
        for (const auto& f : m.field()) {
            const bool real = f.has_oneof_index() && f.oneof_index() >= 0 &&
                              static_cast<std::size_t>(f.oneof_index()) < synthetic.size() &&
                              !synthetic[static_cast<std::size_t>(f.oneof_index())];
            PbField field = MakeField(f, type->name, real);
            if (real) field.oneof = f.oneof_index();
            type->own.push_back(std::move(field));
        }
        const std::string inner = type->name;
        types_[inner] = std::move(type);
        for (const auto& e : m.enum_type()) AddEnum(e, inner);
        for (const auto& n : m.nested_type()) AddMessage(n, inner);
        for (const auto& x : m.extension()) AddExtension(x, inner);
    }

    void AddExtension(const gpb::FieldDescriptorProto& x, const std::string& scope) {
        PbField field = MakeField(x, scope, false);
        field.presence = !field.repeated;
        extensions_.push_back({x.extendee(), {scope, std::move(field)}});
    }

    std::map<std::string, std::unique_ptr<PbType>, std::less<>>& types_;
    std::vector<std::pair<std::string, std::pair<std::string, PbField>>>& extensions_;
    bool proto3_ = false;
    bool editions_ = false;
};

}  // namespace

void PbSchema::Load(std::string_view serializedSet, std::size_t& offset) {
    gpb::FileDescriptorSet set;
    if (serializedSet.size() > static_cast<std::size_t>(INT_MAX)) {
        offset = 0;
        throw PbError("the schema is too large");
    }
    if (!set.ParseFromArray(serializedSet.data(), static_cast<int>(serializedSet.size()))) {
        offset = FirstFault(serializedSet);
        throw PbError("the schema is not a serialized FileDescriptorSet");
    }
    offset = serializedSet.size();
    std::map<std::string, std::unique_ptr<PbType>, std::less<>> added;
    std::vector<std::pair<std::string, std::pair<std::string, PbField>>> extensions;
    for (const auto& file : set.file()) FileReader(file, added, extensions);
    for (auto& [name, type] : added) types_[name] = std::move(type);
    for (auto& entry : extensions) {
        // Plain references, not bindings: clang 14 cannot capture a structured binding.
        const std::string& extendee = entry.first;
        const std::string& scope = entry.second.first;
        PbField& field = entry.second.second;
        // The same extension loaded again replaces the one before.
        auto same = std::find_if(extensions_.begin(), extensions_.end(), [&](const Extension& e) {
            return e.extendee == extendee && e.scope == scope && e.field->number == field.number;
        });
        auto owned = std::make_unique<PbField>(std::move(field));
        if (same != extensions_.end()) {
            same->field = std::move(owned);
        } else {
            extensions_.push_back({extendee, scope, std::move(owned)});
        }
    }
    Link();
}

void PbSchema::Clear() {
    types_.clear();
    extensions_.clear();
    Link();
}

bool PbSchema::Clear(std::string_view name) {
    auto it = types_.find(WithDot(name));
    if (it == types_.end()) return false;
    types_.erase(it);
    Link();
    return true;
}

const PbType* PbSchema::Find(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto it = name.front() == '.' ? types_.find(name) : types_.find(WithDot(name));
    return it == types_.end() ? nullptr : it->second.get();
}

const PbType* PbSchema::Resolve(const std::string& name, const std::string& scope) const {
    if (name.empty()) return nullptr;
    if (name.front() == '.') return Find(name);
    // A relative name, as a hand-made set may carry: innermost scope first.
    std::string outer = scope;
    for (;;) {
        if (const PbType* t = Find(outer + "." + name)) return t;
        if (outer.empty()) return nullptr;
        outer.resize(outer.rfind('.') == std::string::npos ? 0 : outer.rfind('.'));
    }
}

std::vector<std::pair<int, std::string>> PbSchema::TakeNewNames() { return std::exchange(newNames_, {}); }

void PbSchema::Link() {
    // Across states (and environments on other threads), so that no two share a generation.
    static std::atomic<std::uint64_t> changes{0};
    generation_ = ++changes;
    auto slot = [this](int& s, const std::string& text) {
        if (s == 0) {
            s = ++nameCount_;
            newNames_.emplace_back(s, text);
        }
    };
    for (auto& [name, type] : types_) {
        slot(type->nameSlot, type->name);
        type->fields.clear();
        type->byName.clear();
        for (PbField& f : type->own) {
            f.resolved = f.typeName.empty() ? nullptr : Resolve(f.typeName, f.scope);
            slot(f.nameSlot, f.name);
            type->fields.push_back(&f);
        }
        for (PbEnumValue& v : type->values) slot(v.nameSlot, v.name);
    }
    auto kind = [](PbField& f) {
        // The descriptor may not have said whether a named type is a message or an enum.
        if (f.resolved && f.type == PbScalar::Message && f.resolved->isEnum) f.type = PbScalar::Enum;
        if (f.resolved && f.type == PbScalar::Enum && !f.resolved->isEnum) f.type = PbScalar::Message;
        f.wire = static_cast<std::uint8_t>(PbWireType(f.type));
        auto tag = (static_cast<std::uint32_t>(f.number) << 3) | f.wire;
        f.tagSize = 0;
        while (tag >= 0x80 && f.tagSize < 4) {
            f.tag[f.tagSize++] = static_cast<char>(tag | 0x80);
            tag >>= 7;
        }
        f.tag[f.tagSize++] = static_cast<char>(tag);
    };
    for (auto& [name, type] : types_) {
        for (PbField& f : type->own) kind(f);
        std::fill(std::begin(type->implicitDefaults), std::end(type->implicitDefaults), 0);
        for (std::size_t i = 0; i < type->own.size() && i < 256; ++i) {
            const PbField& f = type->own[i];
            const bool message = f.type == PbScalar::Message || f.type == PbScalar::Group;
            if (f.repeated || message || f.oneof >= 0 || (type->proto3 && f.presence)) continue;
            type->implicitDefaults[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
    for (Extension& e : extensions_) {
        PbType* target = const_cast<PbType*>(Resolve(e.extendee, e.scope));
        e.field->resolved = e.field->typeName.empty() ? nullptr : Resolve(e.field->typeName, e.scope);
        slot(e.field->nameSlot, e.field->name);
        kind(*e.field);
        const std::string& fieldName = e.field->name;
        if (target && !target->isEnum &&
            std::none_of(target->fields.begin(), target->fields.end(), [&](const PbField* f) { return f->name == fieldName; })) {
            target->fields.push_back(e.field.get());
        }
    }
    for (auto& [name, type] : types_) {
        std::stable_sort(type->fields.begin(), type->fields.end(),
                         [](const PbField* a, const PbField* b) { return a->number < b->number; });
        type->byName.clear();
        type->byNumber.clear();
        for (std::size_t i = 0; i < type->fields.size(); ++i) {
            const PbField* f = type->fields[i];
            type->byName.emplace(f->name, f);
            if (f->number >= 0 && f->number < 1024) {
                if (type->byNumber.size() <= static_cast<std::size_t>(f->number)) {
                    type->byNumber.resize(static_cast<std::size_t>(f->number) + 1, 0);
                }
                type->byNumber[static_cast<std::size_t>(f->number)] = static_cast<std::int32_t>(i + 1);
            }
        }
        type->valueByName.clear();
        type->valueByNumber.clear();
        for (const PbEnumValue& v : type->values) {
            type->valueByName.emplace(v.name, &v);
            type->valueByNumber.emplace(v.number, &v);  // the first name of a number wins
        }
    }
}

}  // namespace rook::lua
