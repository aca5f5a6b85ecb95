#pragma once
// The engine's debug log: info, warnings and errors go to stderr, one line each, with
// the level in front. Tests swap the sink with a LogCapture to assert on what was
// reported; the player never sees these lines (the player's messages are the game's
// own tips and dialogs).
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warn, Error };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink and returns the previous one; an empty sink restores stderr.
    static Sink SetSink(Sink sink);
};

// Collects every line logged while it lives (and keeps them off stderr); restores the
// previous sink when it goes.
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    // Every line as "level: message\n".
    std::string Text() const;
    // True when some line of the level (any level when none is given) holds the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Log::Sink previous_;
};

}  // namespace engine
