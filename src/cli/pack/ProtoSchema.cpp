/*
 * Turns a folder of .proto sources into one serialized descriptor set. The sources are listed in
 * sorted order and imported one by one while a collector gathers the compiler's messages, and
 * errors are thrown together after the last import. The compiled files are then walked through
 * their imports into the set, and warnings travel back beside the bytes.
 */
#include "cli/pack/ProtoSchema.h"

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace rook::pack {
namespace {

namespace fs = std::filesystem;
namespace gpb = google::protobuf;

class Collector : public gpb::compiler::MultiFileErrorCollector {
public:
    explicit Collector(fs::path dir) : dir_(std::move(dir)) {}

    void AddError(const std::string& filename, int line, int column, const std::string& message) override {
        errors.push_back(Where(filename, line, column) + message);
    }
    void AddWarning(const std::string& filename, int line, int column, const std::string& message) override {
        warnings.push_back(Where(filename, line, column) + message);
    }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    // The compiler counts lines and columns from 0; editors count them from 1.
    std::string Where(const std::string& filename, int line, int column) const {
        std::string where = (dir_ / filename).string() + ":";
        if (line >= 0) where += std::to_string(line + 1) + ":" + std::to_string(column + 1) + ":";
        return where + " ";
    }
    fs::path dir_;
};

// Each file after its imports, each once.
void AddInOrder(const gpb::FileDescriptor* file, std::set<std::string>& added, gpb::FileDescriptorSet& set,
                std::vector<std::string>& names) {
    // A file is reached again when it is both a source and an import, or when two files import it;
    // the second visit ends here.
    if (!added.insert(file->name()).second) return;
    for (int i = 0; i < file->dependency_count(); ++i) AddInOrder(file->dependency(i), added, set, names);
    file->CopyTo(set.add_file());
    names.push_back(file->name());
}

std::vector<std::string> ProtoFiles(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".proto")
            out.push_back(it->path().lexically_relative(dir).generic_string());
    }
    if (ec) throw std::runtime_error("cannot list " + dir.string() + ": " + ec.message());
    // Directory order differs between file systems; sorting gives the same sources the same order
    // in the set.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

CompiledSchema ProtoSchema::Compile(const fs::path& dir) {
    CompiledSchema result;
    const std::vector<std::string> sources = ProtoFiles(dir);
    if (sources.empty()) return result;

    gpb::compiler::DiskSourceTree tree;
    // The empty prefix maps import names straight onto the folder: "common/geo.proto" is read from
    // dir/common/geo.proto, the same relative name that ProtoFiles returns.
    tree.MapPath("", dir.string());
    Collector collector(dir);
    // The importer keeps pointers to the tree and the collector, so both must outlive it. It also
    // owns the descriptors it returns, which are copied into the set before it goes.
    gpb::compiler::Importer importer(&tree, &collector);
    std::vector<const gpb::FileDescriptor*> compiled;
    for (const auto& source : sources) {
        const gpb::FileDescriptor* file = importer.Import(source);
        if (file) compiled.push_back(file);
        else if (collector.errors.empty()) collector.errors.push_back((dir / source).string() + ": does not compile");
    }
    if (!collector.errors.empty()) {
        std::string text = "the schema in " + dir.string() + " does not compile:";
        for (const auto& e : collector.errors) text += "\n  " + e;
        throw std::runtime_error(text);
    }
    gpb::FileDescriptorSet set;
    std::set<std::string> added;
    for (const auto* file : compiled) AddInOrder(file, added, set, result.files);
    if (!set.SerializeToString(&result.bytes)) throw std::runtime_error("cannot serialize the schema of " + dir.string());
    result.warnings = std::move(collector.warnings);
    return result;
}

}  // namespace rook::pack
