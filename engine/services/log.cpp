/*
 * Sends each log line to one process-wide sink, or to stderr while that sink is empty. The level
 * shortcuts all go through Write, which takes a copy of the sink under the sink lock and calls it
 * afterwards. A LogCapture installs a sink that appends to its own list, guarded by a second lock
 * of its own, and puts the previous sink back when it is destroyed. Nested captures must therefore
 * end in the reverse order of their creation.
 */
#include "engine/services/log.hpp"

#include <cstdio>

namespace engine {
namespace {

// The sink is global; the lock keeps a test's server thread, should it log, from
// tearing a line.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warn(std::string_view message) { Write(LogLevel::Warn, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    // The copy lets the sink run with the lock released: the mutex is not recursive, so a sink
    // that logs or swaps the sink itself would otherwise deadlock.
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(level, message);
        return;
    }
    // A string_view need not end in a NUL, so the length is passed as the precision of the text.
    std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                 message.data());
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    // The sink holds a pointer to this object, which is why a capture cannot be copied. The
    // message is copied into a string because the view may not outlive the call.
    previous_ = Log::SetSink([this](LogLevel level, std::string_view message) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back({level, std::string(message)});
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::string LogCapture::Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const Entry& e : entries_) {
        out += LogLevelName(e.level);
        out += ": ";
        out += e.message;
        out += '\n';
    }
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty text is found in every message, so it matches as soon as one entry exists.
    for (const Entry& e : entries_) {
        if (e.message.find(text) != std::string::npos) return true;
    }
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_) {
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    }
    return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.level == level ? 1 : 0;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace engine
