#include "cli/serve/ReportFile.h"

#include <stdexcept>

namespace rook::serve {

ReportFile::ReportFile(std::filesystem::path path) : path_(std::move(path)) {
    out_.open(path_, std::ios::binary | std::ios::app);
    if (!out_) throw std::runtime_error("cannot open the reports file " + path_.string());
}

void ReportFile::Append(const std::string& line) {
    std::lock_guard<std::mutex> g(lock_);
    out_ << line << '\n';
    out_.flush();
}

}  // namespace rook::serve
