#include "util/Debuger.h"

#include <chrono>
#include <stdexcept>

namespace rook {
namespace {

double SecondsSinceStart() {
    using clock = std::chrono::steady_clock;
    static const clock::time_point start = clock::now();
    return std::chrono::duration<double>(clock::now() - start).count();
}

}  // namespace

bool Debuger::Check(bool exists, LogText formatStr, const FormatArgs& args) { return Log::Check(exists, formatStr, args); }

void Debuger::Assert(bool result, LogText msg, const FormatArgs& args) {
    if (result) return;
    std::string text = "Assert Failed! ";
    if (!msg.text.empty()) {
        try {
            text += Format(msg.text, args);
        } catch (const FormatError&) {
            text += msg.text;
        }
    }
    Log::LogErrorWithStack(text, 2, msg.where);
    throw AssertError(text);
}

void Debuger::Assert(bool result, SourceLocation where) { Assert(result, LogText("", where)); }

void Debuger::BeginRecordTime(const std::string& key) {
    if (recordPos_ >= RecordSlots)
        throw std::out_of_range("BeginRecordTime: more than " + std::to_string(RecordSlots) + " timings open");
    recordTime_[recordPos_] = SecondsSinceStart();
    recordKey_[recordPos_] = key;
    ++recordPos_;
}

std::string Debuger::EndRecordTime(bool printLog) {
    if (recordPos_ <= 0) throw std::out_of_range("EndRecordTime: no timing open");
    --recordPos_;
    double e = SecondsSinceStart() - recordTime_[recordPos_];
    const std::string& key = recordKey_[recordPos_];
    if (printLog) Log::Info("[RecordTime] {0} use {1}s", key, e);
    return Format("[RecordTime] {0} use {1}s.", key, e);
}

void Debuger::WatchPerformance(std::string_view outputStr, const std::function<void()>& del) {
    auto start = std::chrono::steady_clock::now();
    del();
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log::Warning(outputStr, FormatNumber(ms / 1000.0, "F7"));
}

void Debuger::WatchPerformance(const std::function<void()>& del) { WatchPerformance("执行耗费时间: {0}s", del); }

}  // namespace rook
