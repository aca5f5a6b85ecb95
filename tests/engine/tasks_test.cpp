/*
 * Checks when coroutines and timers run, frame by frame. Tasks are started on a small host
 * component, the runtime is stepped by fixed frames, and flags, logs or counters show on which
 * frame each one resumed. The tests cover scaled and real time, nested tasks, web replies, and
 * what happens to waiting work when its owner is hidden or destroyed. Frame numbers are exact
 * because a step is one sixtieth of a second.
 */
#include <gtest/gtest.h>

#include "engine/driver.hpp"
#include "engine/http/http_client.hpp"
#include "engine/widgets.hpp"
#include "tests/engine/test_support.hpp"

using namespace engine;
using enginetest::Stage;

namespace {

// An empty component whose one purpose is to own the tasks and timers under test, so that
// destroying it can be seen to stop them.
class Host : public Component {
public:
    static constexpr const char* kTypeName = "Host";
    std::string_view TypeName() const override { return kTypeName; }
};

// Registers the type during static initialisation, before a test runs. The fixture's screen
// contains a Host element, which could not be loaded if the type were unknown.
struct RegisterHost {
    RegisterHost() { ComponentRegistry::Instance().Register<Host>(); }
} g_registerHost;

Task WaitThenMark(double seconds, bool* done) {
    co_await WaitSeconds{seconds};
    *done = true;
}

// Frames until `flag` is set, or -1 when `limit` frames pass first.
int FramesUntil(Runtime& rt, const bool& flag, int limit) {
    for (int i = 1; i <= limit; ++i) {
        rt.Step();
        if (flag) return i;
    }
    return -1;
}

// The host pointer is set after the load because the screen creates the component. It belongs to
// the stage and must not be used once the node or the component is destroyed.
struct Fixture {
    Stage s;
    Host* host = nullptr;
    Fixture() {
        s.Screen("T", R"(<node name="Root"><Host/></node>)");
        s.Load("T");
        host = s.runtime->Find("Root")->GetComponent<Host>();
    }
};

TEST(Tasks, ScaledWaitFollowsTheTimeScale) {
    struct Row {
        double scale;
        int frames;
    };
    // 2 s is 120 frames at 60 a second; at scale 10 it is 0.2 s of real time.
    const Row rows[] = {{1.0, 120}, {10.0, 12}, {0.5, 240}};
    for (const Row& r : rows) {
        Fixture f;
        f.s.runtime->SetTimeScale(r.scale);
        bool done = false;
        f.host->StartCoroutine(WaitThenMark(2.0, &done));
        EXPECT_EQ(FramesUntil(*f.s.runtime, done, 1000), r.frames) << "scale " << r.scale;
    }
    Fixture f;
    f.s.runtime->SetTimeScale(0);
    bool done = false;
    f.host->StartCoroutine(WaitThenMark(2.0, &done));
    EXPECT_EQ(FramesUntil(*f.s.runtime, done, 6000), -1) << "scaled time stands still at scale 0";
}

Task RealWait(bool* done) {
    co_await WaitRealSeconds{1.0};
    *done = true;
}

TEST(Tasks, RealWaitIgnoresTheTimeScale) {
    Fixture f;
    f.s.runtime->SetTimeScale(0);
    bool done = false;
    f.host->StartCoroutine(RealWait(&done));
    // One real second is 60 frames even though scaled time stands still.
    EXPECT_EQ(FramesUntil(*f.s.runtime, done, 200), 60);
}

Task Steps(std::vector<std::string>* log, Runtime* rt) {
    log->push_back("begin@" + std::to_string(rt->time().frameCount));
    co_await NextFrame{};
    log->push_back("next@" + std::to_string(rt->time().frameCount));
    co_await EndOfFrame{};
    log->push_back("end@" + std::to_string(rt->time().frameCount));
}

TEST(Tasks, FirstStretchRunsAtOnceThenOneWaitAFrame) {
    Fixture f;
    std::vector<std::string> log;
    auto h = f.host->StartCoroutine(Steps(&log, f.s.runtime.get()));
    // Starting a coroutine runs it up to its first wait, so the log has an entry before a frame is
    // stepped.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0"}));
    f.s.runtime->Step();
    // The end-of-frame wait begun during frame 1 is served at the end of that same frame, so one
    // step finishes the task.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "next@1", "end@1"}));
    EXPECT_TRUE(h.Done());
}

Task Child(std::vector<std::string>* log) {
    log->push_back("child waits");
    co_await WaitSeconds{0.5};
    log->push_back("child done");
}

Task Parent(std::vector<std::string>* log) {
    log->push_back("parent starts child");
    co_await Child(log);
    log->push_back("parent goes on");
}

TEST(Tasks, AwaitingATaskResumesTheParentWhenTheChildEnds) {
    Fixture f;
    std::vector<std::string> log;
    auto h = f.host->StartCoroutine(Parent(&log));
    // The child's 0.5 s lasts 30 frames. After 29 both tasks are still waiting; the next step ends
    // the child and also resumes the parent, with no extra frame between them.
    f.s.runtime->RunFrames(29);
    EXPECT_EQ(log.size(), 2u);
    f.s.runtime->Step();
    EXPECT_EQ(log, (std::vector<std::string>{"parent starts child", "child waits", "child done",
                                             "parent goes on"}));
    EXPECT_TRUE(h.Done());
}

// The least a reply needs for this wait: a Done() that can be asked for. The test sets the flag by
// hand to choose the frame on which the reply arrives.
struct FakeReply {
    bool done = false;
    bool Done() const { return done; }
};

// The shared pointer is taken by value, so the coroutine keeps the reply alive while it waits.
Task AwaitReply(std::shared_ptr<FakeReply> reply, bool* seen) {
    co_await WaitWeb(reply);
    *seen = true;
}

TEST(Tasks, WaitsForAWebReply) {
    Fixture f;
    auto reply = std::make_shared<FakeReply>();
    bool seen = false;
    f.host->StartCoroutine(AwaitReply(reply, &seen));
    f.s.runtime->RunFrames(5);
    EXPECT_FALSE(seen);
    reply->done = true;
    f.s.runtime->Step();
    EXPECT_TRUE(seen);
}

Task Forever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}

TEST(Tasks, TasksOfADestroyedComponentStopButHiddenOnesRunOn) {
    Fixture f;
    int ticks = 0;
    f.host->StartCoroutine(Forever(&ticks));
    f.s.runtime->Find("Root")->SetActive(false);
    f.s.runtime->RunFrames(3);
    // One tick comes from the start and three from the frames after the node was hidden.
    EXPECT_EQ(ticks, 4) << "a hidden node's task keeps running";
    f.s.runtime->Destroy(f.s.runtime->Find("Root"));
    f.s.runtime->Step();  // resumes once more, then the destroy at the end of the frame
    // Read after the step that carries out the destroy, because the task may still tick once
    // within it.
    int atDestroy = ticks;
    f.s.runtime->RunFrames(10);
    EXPECT_EQ(ticks, atDestroy);
    EXPECT_EQ(f.s.runtime->scheduler().Count(), 0u);
}

TEST(Timers, RepeatingTimerFollowsAChangedScale) {
    Fixture f;
    int fired = 0;
    // The timer counts scaled time as it passes and not a moment fixed at the start, so each
    // change of scale below acts on it at once.
    f.host->InvokeRepeating(1.0, 1.0, [&] { ++fired; });
    f.s.runtime->RunSeconds(3.0);
    EXPECT_EQ(fired, 3);
    f.s.runtime->SetTimeScale(10);
    f.s.runtime->RunSeconds(1.0);  // ten more scaled seconds
    EXPECT_EQ(fired, 13);
    f.s.runtime->SetTimeScale(0);
    f.s.runtime->RunSeconds(5.0);
    EXPECT_EQ(fired, 13);
    f.s.runtime->SetTimeScale(100);
    f.s.runtime->Step();  // 1.67 scaled seconds in one frame: one firing per period passed
    EXPECT_EQ(fired, 14);
}

TEST(Timers, OneShotAndCancel) {
    Fixture f;
    int once = 0, cancelled = 0;
    f.host->InvokeOnce(0.5, [&] { ++once; });
    int id = f.host->InvokeRepeating(0.1, 0.1, [&] { ++cancelled; });
    // Cancelled before its first firing at 0.1 s. The 2 s that follow would have given it about 20
    // chances to fire.
    f.host->CancelInvoke(id);
    f.s.runtime->RunSeconds(2.0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST(Timers, TimersOfADestroyedComponentStop) {
    Fixture f;
    int fired = 0;
    f.host->InvokeRepeating(0.1, 0.1, [&] { ++fired; });
    // Here the component alone is destroyed and its node stays. The removal is done before the
    // first firing is due, so the count remains 0.
    f.s.runtime->Destroy(f.host);
    f.s.runtime->RunSeconds(1.0);
    EXPECT_EQ(fired, 0);
}

}  // namespace

namespace {

Task FetchTime(HttpClient* http, std::string* got) {
    auto reply = http->Get("https://role.example/time");
    co_await WaitWeb(reply);
    *got = reply->Text();
}

// Builds the runtime from its parts, without a Stage. The directory, resources and client are
// declared before the runtime so that they are still there when it is destroyed.
TEST(Tasks, TheFrameDeliversWebRepliesToWaitingTasks) {
    enginetest::TempDir dir;
    Resources resources(dir.path().string());
    FakeHttpClient http;
    http.Answer("https://role.example/time", FakeHttpClient::Ok("{\"code\":200}"));
    Services services;
    services.resources = &resources;
    services.http = &http;
    Runtime rt(services);
    Node* n = rt.CreateNode("Host");
    auto* host = n->AddComponent<Host>();
    std::string got;
    host->StartCoroutine(FetchTime(&http, &got));
    // The first stretch of the task has already run and sent the request, but no frame has yet
    // delivered the reply.
    EXPECT_EQ(rt.PendingRequests(), 1u);
    Driver driver(rt);
    std::string error;
    ASSERT_TRUE(driver.Settle(1.0, &error)) << error;
    EXPECT_EQ(got, "{\"code\":200}");
    EXPECT_EQ(rt.PendingRequests(), 0u);
}

}  // namespace

namespace {

Task AwaitReplyForever(std::shared_ptr<FakeReply> reply, int* resumed) {
    // Destroying the task while it is suspended here must free each awaiter's callable
    // exactly once. The second wait is named: a lambda written inside the co_await
    // expression itself is destroyed twice by GCC 12 (see task.hpp).
    co_await WaitWeb(reply);
    ++*resumed;
    // The predicate holds its own copy of the shared pointer, so the reference count shows whether
    // it was released. The reply stays done in the test, so this wait does not end and the task is
    // destroyed here.
    auto cleared = WaitUntil{[reply] { return !reply->done; }};
    co_await cleared;
    ++*resumed;
}

TEST(Tasks, ATaskDestroyedWhileAwaitingATemporaryConditionFreesItOnce) {
    // Pass 0 destroys the task at its first wait, and pass 1 lets it go on to the second, so both
    // kinds of awaiter are covered.
    for (int stopAfter = 0; stopAfter < 2; ++stopAfter) {
        Fixture f;
        auto reply = std::make_shared<FakeReply>();
        int resumed = 0;
        f.host->StartCoroutine(AwaitReplyForever(reply, &resumed));
        if (stopAfter == 1) {
            reply->done = true;
            f.s.runtime->Step();
            EXPECT_EQ(resumed, 1);
        }
        EXPECT_GT(reply.use_count(), 1) << "the waiting task holds the reply";
        f.s.runtime->Destroy(f.s.runtime->Find("Root"));
        f.s.runtime->Step();
        // The count is back to the test's own reference. A callable that was not released would
        // leave it above 1.
        EXPECT_EQ(reply.use_count(), 1) << "the task's frame and its awaiter are gone";
    }
}

}  // namespace
