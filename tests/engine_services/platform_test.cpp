/*
 * Drives small headless and in-memory services, then reads back the state they kept. Log output is
 * observed through LogCapture, which has to exist before the call under test. Captures nest: the
 * innermost one receives the messages, and its destruction hands logging back to the one outside.
 */
#include "engine/services/platform.hpp"

#include <gtest/gtest.h>

#include "engine/services/clipboard.hpp"
#include "engine/services/log.hpp"

namespace engine {
namespace {

TEST(LoggingUrlOpener, LogsAndRecords) {
    LogCapture log;
    LoggingUrlOpener opener;
    opener.Open("https://example.org/group");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "open-url: https://example.org/group"));
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{"https://example.org/group"});
}

TEST(QuitRequest, CallbackRunsOnceOnTheFirstRequest) {
    QuitRequest quit;
    int calls = 0;
    quit.SetCallback([&] { ++calls; });
    EXPECT_FALSE(quit.Requested());
    quit.Request();
    quit.Request();
    EXPECT_TRUE(quit.Requested());
    EXPECT_EQ(calls, 1);
}

TEST(HeadlessScreenCapture, RefusesForLackOfAWindow) {
    HeadlessScreenCapture capture;
    std::string error;
    EXPECT_FALSE(capture.CapturePng("/tmp/x.png", &error));
    // A backward search limited to position 0 can match only at the start, so this tests the
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(error.rfind("no window", 0), 0u) << error;
}

TEST(SilentMusic, MuteKeepsTheClipPlaying) {
    SilentMusic music;
    EXPECT_EQ(music.Playing(), "");
    music.Play("normal");
    music.SetMuted(true);
    EXPECT_TRUE(music.Muted());
    EXPECT_EQ(music.Playing(), "normal");
    music.Play("battle");
    EXPECT_EQ(music.Playing(), "battle");
    music.Stop();
    EXPECT_EQ(music.Playing(), "");
    // Stop() empties Playing() but not this history, which keeps both clips in the order they were
    // started.
    EXPECT_EQ(music.Started(), (std::vector<std::string>{"normal", "battle"}));
}

TEST(MemoryClipboard, HoldsTheLastText) {
    MemoryClipboard clip;
    EXPECT_EQ(clip.Get(), "");
    clip.Set("复制成功");
    EXPECT_EQ(clip.Get(), "复制成功");
}

TEST(LogCapture, CapturesAndRestoresNested) {
    LogCapture outer;
    Log::Warn("one");
    {
        LogCapture inner;
        Log::Error("two");
        EXPECT_EQ(inner.Text(), "error: two\n");
    }
    Log::Info("three");
    EXPECT_EQ(outer.Text(), "warn: one\ninfo: three\n");
    EXPECT_EQ(outer.Count(LogLevel::Info), 1u);
    EXPECT_FALSE(outer.Contains("two"));
}

}  // namespace
}  // namespace engine
