// The window over the real screens, offscreen: what is drawn (read back from the
// PNG the capture writes) and what synthetic SDL input does to the widgets.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "app/demo/demo.hpp"
#include "app/window/game_window.hpp"
#include "app/window/services.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"

namespace app::window {
namespace {

// A decoded image with four bytes a pixel and rows packed from the top without padding. It stays 0
// x 0 when the file could not be read.
struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // There is no range check: callers keep x and y inside the image. The offset is worked out in
    // size_t, and the factor 4 steps over whole pixels.
    const unsigned char* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * w + x) * 4];
    }
};

// Asks stb for four channels whatever the file holds; n receives the file's own count and is not
// used. The pixels are copied so that stb's buffer can be freed here.
Png ReadPng(const std::string& path) {
    Png png;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &png.w, &png.h, &n, 4);
    // A failed read gives an empty image instead of a test failure, so the callers' size or pixel
    // checks have to notice it.
    if (!data) return png;
    png.rgba.assign(data, data + static_cast<size_t>(png.w) * png.h * 4);
    stbi_image_free(data);
    return png;
}

// Strict enough to leave out white, grey and the jade of the buttons. Glyph edges blended into the
// background may miss the limits, so a count of red pixels is lower than the area the glyphs
// touch.
bool IsRed(const unsigned char* p) { return p[0] > 180 && p[1] < 80 && p[2] < 80; }

// The rectangle is cut to the image first, so one that reaches over the edge is fine. The right
// and lower ends are exclusive, and fractions are cut off.
int CountRed(const Png& png, Rect r) {
    int n = 0;
    int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
    int x1 = std::min(png.w, static_cast<int>(r.x + r.w)),
        y1 = std::min(png.h, static_cast<int>(r.y + r.h));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += IsRed(png.At(x, y));
    }
    return n;
}

// Runs the demo screen in a hidden window. Tests change the node tree or queue SDL events, let the
// window read them, step the runtime, and then look at widgets, at the view's rectangles or at a
// captured PNG. Input is matched against the last rendered frame, so a test renders before it
// clicks.
class WindowTest : public ::testing::Test {
protected:
    // Runs once for a suite, before its first window is opened, because SDL reads the driver name
    // when video starts. The derived fixtures inherit it, so registration is repeated for their
    // suites in the same process.
    static void SetUpTestSuite() {
        // Never a display: CI has none, and a test must not pop up windows.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DemoScreen::Register();
    }

    // The order follows the dependencies: the window needs the resources, the services need the
    // window's clipboard and capture, the runtime needs the services, and only then can the window
    // be attached and a screen loaded.
    void SetUp() override {
        resources_ = std::make_unique<engine::Resources>(XIUXIAN_RESOURCE_DIR);
        WindowConfig config;
        config.hidden = true;
        std::string error;
        window_ = GameWindow::Open(config, resources_.get(), &error);
        ASSERT_TRUE(window_) << error;
        engine::Services s;
        s.resources = resources_.get();
        s.settings = &settings_;
        s.clipboard = window_->clipboard();
        s.capture = window_->capture();
        runtime_ = std::make_unique<engine::Runtime>(s);
        window_->Attach(*runtime_);
        ASSERT_TRUE(runtime_->LoadScreenNow("Demo", &error)) << error;
        // One frame is run so that tests start from a screen that has already been stepped.
        runtime_->Step();
        // Named after the running test, so tests that write pictures of the same name do not
        // overwrite each other's.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("window_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }

    // The runtime goes first, since its services point at the clipboard and capture of the window.
    // The resources and settings are members destroyed later and so outlive both.
    void TearDown() override {
        runtime_.reset();
        window_.reset();
    }

    // A missing path is recorded as a failure, but null is still returned; most tests use the
    // result directly.
    engine::Node* Node(const std::string& path) {
        engine::Node* n = runtime_->Find(path);
        EXPECT_TRUE(n) << path;
        return n;
    }

    // Where the node is on the frame now on screen.
    Rect Drawn(const std::string& path) {
        // Rendering first makes the rectangle fit the tree as it is now. It also means that
        // calling this helper replaces the frame that later input is matched against. The result
        // is in window pixels, or empty when the node is not drawn.
        EXPECT_TRUE(window_->Render());
        const ViewItem* item = window_->view().Find(Node(path));
        EXPECT_TRUE(item) << path << " is not drawn";
        return item ? item->rect : Rect{};
    }

    // Goes through a file on purpose: what is checked is the PNG the capture wrote, read back, and
    // not the window's own buffer.
    Png Shot(const std::string& name) {
        std::string path = (dir_ / name).string();
        std::string error;
        EXPECT_TRUE(window_->Capture(path, &error)) << error;
        return ReadPng(path);
    }

    // SDL copies the event into its queue and returns 1 when it was added; 0 means filtered and a
    // negative value an error. The assertion leaves only this helper, and the calling test goes on
    // with the failure recorded.
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Only queues the press or release; nothing reaches a widget until the window reads its
    // events. Positions are cut to whole pixels, as SDL carries integers.
    void Button(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        e.button.windowID = SDL_GetWindowID(window_->sdlWindow());
        Push(e);
    }
    // The relative movement is left at zero, so the drag distances the tests expect have to come
    // from successive positions.
    void Motion(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        e.motion.windowID = SDL_GetWindowID(window_->sdlWindow());
        Push(e);
    }
    // A player's click: the frame is on screen, the pointer goes down and up on it.
    void Click(float x, float y) {
        // Rendering puts the current layout on screen, and the events are then read in the order
        // pointer, press, release. The step at the end lets the runtime act on what the listeners
        // changed.
        ASSERT_TRUE(window_->Render());
        Motion(x, y);
        Button(SDL_MOUSEBUTTONDOWN, x, y);
        Button(SDL_MOUSEBUTTONUP, x, y);
        window_->PumpEvents();
        runtime_->Step();
    }
    void ClickCentre(const Rect& r) { Click(r.x + r.w / 2, r.y + r.h / 2); }
    // Sends the key going down only; no release follows.
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
        Push(e);
    }
    void TextInput(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds a small fixed buffer of 32 bytes including the terminator. Six Chinese
        // characters take 18 bytes and fit; longer text has to be sent in several events.
        ASSERT_LT(text.size(), sizeof e.text.text);
        std::memcpy(e.text.text, text.c_str(), text.size() + 1);
        e.text.windowID = SDL_GetWindowID(window_->sdlWindow());
        Push(e);
    }

    // Puts the prefab under the canvas, writes the message into its text node and steps once, so
    // that the next render shows it. A non-void helper cannot use ASSERT, hence the check and the
    // early null return, which the tests assert on.
    engine::Node* OpenDialog(const std::string& message) {
        std::string error;
        engine::Node* dialog = runtime_->Instantiate("Prefab/Dialog", Node("Canvas"), &error);
        EXPECT_TRUE(dialog) << error;
        if (!dialog) return nullptr;
        dialog->Find("Image/Text")->GetComponent<engine::Text>()->text = message;
        runtime_->Step();
        return dialog;
    }

    // Members are destroyed from the last to the first, so the settings and resources declared
    // here go after the window and the runtime that use them.
    engine::MemorySettings settings_;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::filesystem::path dir_;
};

// Only the part of the frame that changed is drawn again; what is then on screen must
// be exactly what a window drawing the same tree whole shows.
TEST_F(WindowTest, AFrameRedrawnWhereItChangedMatchesOneDrawnWhole) {
    // Opens a second window on the same runtime for one picture. Having no earlier frame to build
    // on, it must draw everything, which makes it the reference for the partly redrawn one. It is
    // closed again on return.
    auto whole = [&](const std::string& name) {
        WindowConfig config;
        config.hidden = true;
        std::string error;
        auto other = GameWindow::Open(config, resources_.get(), &error);
        EXPECT_TRUE(other) << error;
        if (!other) return Png{};
        other->Attach(*runtime_);
        std::string path = (dir_ / name).string();
        EXPECT_TRUE(other->Capture(path, &error)) << error;
        return ReadPng(path);
    };
    ASSERT_TRUE(window_->Render());
    // Kept in 64 bits like the counter it is compared with; for 540 x 960 it is 518400.
    const std::int64_t frame = static_cast<std::int64_t>(window_->width()) * window_->height();

    // The frame rendered just above is the starting point. A second render of the same tree must
    // leave the counter where it is.
    std::int64_t before = window_->pixelsDrawn();
    ASSERT_TRUE(window_->Render());
    EXPECT_EQ(window_->pixelsDrawn(), before) << "nothing changed, nothing is drawn";

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other. Besides new content they cover things that go away: where a
    // control, a longer label or a panel was, the picture beneath has to be restored, which a
    // redraw of the new areas alone would miss.
    const Step steps[] = {
        {"a label's text and colours",
         [&] {
             Node("Canvas/Status")->GetComponent<engine::Text>()->text =
                 "<color=#66ccff>第3回合</color> 获得<b>灵石</b> <size=40>龘</size>";
         }},
        {"a control hidden", [&] { Node("Canvas/Enter")->SetActive(false); }},
        {"the control back, the label shorter",
         [&] {
             Node("Canvas/Enter")->SetActive(true);
             Node("Canvas/Status")->GetComponent<engine::Text>()->text = "等";
         }},
        {"a dialog over everything", [&] { Node("Canvas/Panel")->SetActive(true); }},
        {"the dialog gone", [&] { Node("Canvas/Panel")->SetActive(false); }},
    };
    int n = 0;
    for (const Step& step : steps) {
        step.change();
        runtime_->Step();
        // Taken after the change and just before the capture, so the difference counts the pixels
        // of this one redraw.
        before = window_->pixelsDrawn();
        Png parts = Shot("parts" + std::to_string(n) + ".png");
        const std::int64_t drawn = window_->pixelsDrawn() - before;
        EXPECT_GT(drawn, 0) << step.what;
        Png all = whole("whole" + std::to_string(n) + ".png");
        ASSERT_EQ(parts.w, all.w);
        ASSERT_EQ(parts.h, all.h);
        // Compares every byte without tolerance; both pictures come from the same drawing code and
        // fonts, so even a rounding difference at the seam of a redrawn area counts.
        EXPECT_TRUE(parts.rgba == all.rgba)
            << step.what << ": the frame differs from one drawn whole";
        if (n == 0) {
            // Less than a quarter of the frame: under 129600 of 518400 pixels. It is checked on
            // the label step only, as a panel over everything may need far more.
            EXPECT_LT(drawn * 4, frame) << "a label's change redraws far less than the frame";
        }
        ++n;
    }
}

// What the window shows, pixel for pixel, through a run of changes drawn one after the
// other as the loop draws them (each only where it changed): a digest of the frame
// after each. The digests were taken before the drawing was made cheaper; a change of
// the installed fonts changes them all, a fault of the drawing only some.
TEST_F(WindowTest, TheFramesShownStayThoseDrawnBefore) {
    // A 64-bit FNV-1a hash over the frame's bytes. Each row is found through the pitch, and only
    // its w * 4 pixel bytes are read, so padding at the end of a row cannot change the result.
    auto digest = [&] {
        EXPECT_TRUE(window_->Render());
        const SDL_Surface* f = window_->frame();
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (int y = 0; y < f->h; ++y) {
            const auto* row = static_cast<const unsigned char*>(f->pixels) +
                              static_cast<std::size_t>(y) * f->pitch;
            for (int i = 0; i < f->w * 4; ++i) h = (h ^ row[i]) * 0x100000001b3ull;
        }
        return h;
    };
    // The dialog and the button's rectangle are shared between steps: one step sets them and later
    // ones use them, so the steps cannot be reordered or run alone.
    engine::Node* dialog = nullptr;
    Rect at{};
    struct Step {
        const char* what;
        std::function<void()> change;
        std::uint64_t digest;
    };
    // The digest of the shown panel appears three times: after the panel step, after the pointer
    // has left the button, and after the dialog is closed. Going back to an earlier state must
    // give the same pixels, with no trace of the highlight or the dialog.
    const Step steps[] = {
        {"the screen", [] {}, 0x8ef802c8a6569f56},
        {"a label's rich text",
         [&] {
             Node("Canvas/Status")->GetComponent<engine::Text>()->text =
                 "<color=#66ccff>第3回合</color> 获得<b>灵石</b> <size=40>龘</size>";
         },
         0x57165b0584b97ea9},
        {"the red panel shown", [&] { Node("Canvas/Panel")->SetActive(true); }, 0xff716d198c3bb270},
        {"the pointer over a button",
         [&] {
             // Reading the place renders the frame before the pointer moves, so the move is
             // matched against the button as drawn with the panel shown.
             at = Drawn("Canvas/Enter");
             Motion(at.x + at.w / 2, at.y + at.h / 2);
             window_->PumpEvents();
         },
         0x72509cad99900a51},
        {"the button held down",
         [&] {
             // Only the press is sent, and the digest is taken while the button is still held.
             Button(SDL_MOUSEBUTTONDOWN, at.x + at.w / 2, at.y + at.h / 2);
             window_->PumpEvents();
         },
         0x4b18b6f95f5fba38},
        {"released away from it, the pointer gone off",
         [&] {
             // Letting go away from the button makes no click, so the greeting does not run and
             // the label keeps its text.
             Button(SDL_MOUSEBUTTONUP, 5, 5);
             Motion(5, 5);
             window_->PumpEvents();
         },
         0xff716d198c3bb270},
        {"a dialog over everything",
         [&] { dialog = OpenDialog("<color=red>背包已满</color> 请先整理"); }, 0x94a505abefa6db17},
        {"the dialog closed",
         [&] {
             // Destroyed and stepped inside the change; the loop then steps once more before it
             // takes the digest.
             runtime_->Destroy(dialog);
             runtime_->Step();
         },
         0xff716d198c3bb270},
        {"a drop-down open", [&] { ClickCentre(Drawn("Canvas/Area")); }, 0xff4ce3c3d8264be8},
        {"a row picked, a disabled button",
         [&] {
             // The rows of the open list exist only once a frame with it has been rendered. Row 1
             // is the second entry.
             ASSERT_TRUE(window_->Render());
             ClickCentre(window_->view().dropdownRows()[1]);
             Node("Canvas/Enter")->GetComponent<engine::Button>()->interactable = false;
         },
         0x4f005cd4170c034a},
    };
    for (const Step& step : steps) {
        step.change();
        runtime_->Step();
        // A mismatch prints the new value in hex, in the form the table uses.
        const std::uint64_t got = digest();
        EXPECT_EQ(got, step.digest) << step.what << ": 0x" << std::hex << got;
    }
}

TEST_F(WindowTest, DialogShowsRedChineseGlyphsWhereItsTextIs) {
    engine::Node* dialog = OpenDialog("<color=red>背包已满</color>");
    ASSERT_TRUE(dialog);
    Png png = Shot("dialog.png");
    // The size of the default window: the 720 x 1280 canvas at a scale of 0.75.
    ASSERT_EQ(png.w, 540);
    ASSERT_EQ(png.h, 960);
    Rect text = Drawn("Canvas/Dialog/Image/Text");

    // Red where the message is, and nowhere else on the screen.
    int inside = CountRed(png, text);
    // Together with the next check this ties the red to the message: enough of it lies inside the
    // text's rectangle, and the count for the full screen is no larger.
    EXPECT_GT(inside, 150) << "too few red pixels in the message";
    EXPECT_EQ(CountRed(png, {0, 0, 540, 960}), inside) << "red outside the message";

    // Four different glyphs: the red columns split into four cells whose masks all
    // differ (a missing-glyph box or a fallback mark would repeat itself).
    int minX = png.w, maxX = -1, minY = png.h, maxY = -1;
    // Finds the smallest box around the red pixels. The start values are reversed, so if nothing
    // is red maxX stays -1 and the assertion after the loop fails before any cell is cut.
    for (int y = 0; y < png.h; ++y) {
        for (int x = 0; x < png.w; ++x) {
            if (!IsRed(png.At(x, y))) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    ASSERT_GE(maxX, minX);
    // The message has four characters of equal advance, so a quarter of the red width is about one
    // glyph. A box 72 pixels wide gives cells of 18.
    float cell = static_cast<float>(maxX - minX + 1) / 4.f;
    ASSERT_GT(cell, 8.f) << "glyphs too small to be read";
    // A set keeps equal masks only once, so four entries mean that the four cells all differ.
    std::set<std::vector<bool>> masks;
    for (int c = 0; c < 4; ++c) {
        std::vector<bool> mask;
        int count = 0;
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX + static_cast<int>(c * cell);
                 x < minX + static_cast<int>((c + 1) * cell); ++x) {
                bool red = IsRed(png.At(x, y));
                mask.push_back(red);
                count += red;
            }
        }
        // An empty cell would also differ from the other three, so blank glyphs need a check of
        // their own.
        EXPECT_GT(count, 20) << "glyph " << c << " is blank";
        masks.insert(mask);
    }
    EXPECT_EQ(masks.size(), 4u) << "two glyphs look alike: a missing-glyph box?";
}

TEST_F(WindowTest, ClickOnTheDrawnButtonFiresItsListenerOnce) {
    engine::Node* dialog = OpenDialog("<color=red>背包已满</color>");
    ASSERT_TRUE(dialog);
    int confirmed = 0;
    auto* ret = dialog->Find("Return")->GetComponent<engine::Button>();
    // Drops the listeners already on the button, so a click only counts and the dialog stays open
    // for the presses that follow.
    ret->onClick.RemoveAllListeners();
    ret->onClick.AddListener([&] { ++confirmed; });
    ASSERT_TRUE(window_->Render());
    ClickCentre(Drawn("Canvas/Dialog/Return"));
    EXPECT_EQ(confirmed, 1);

    // Pressed on the button and released off it: no click.
    Rect r = Drawn("Canvas/Dialog/Return");
    // The steps of a click are sent one by one here, as the helper would release where it pressed.
    // The release at y = 20 is near the top of the window, off the button.
    ASSERT_TRUE(window_->Render());
    Button(SDL_MOUSEBUTTONDOWN, r.x + r.w / 2, r.y + r.h / 2);
    Button(SDL_MOUSEBUTTONUP, r.x + r.w / 2, 20);
    window_->PumpEvents();
    EXPECT_EQ(confirmed, 1);

    // A button that cannot be pressed takes the click and does nothing.
    ret->interactable = false;
    // The rectangle from before still holds, because switching the button off does not move it.
    ClickCentre(r);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(WindowTest, ThePointerPassingOverChangesWhatIsShownOnlyWhereItsHighlightDoes) {
    // A window that redrew for every move would spin through a fight the player only
    // watches; a move counts when the control under the pointer changes, or while a
    // press drags, and only a press makes the player an active one.
    ASSERT_TRUE(OpenDialog("背包已满"));
    const Rect r = Drawn("Canvas/Dialog/Return");
    // Hands the event straight to the input handler instead of queueing it, since the test is
    // about the returned value: whether this one move changed anything to show.
    auto move = [this](float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        return window_->input().Handle(e);
    };
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    EXPECT_TRUE(move(cx, cy)) << "onto the button: its highlight";
    // True while the events handled so far were moves with nothing pressed; the press further down
    // turns it off.
    EXPECT_TRUE(window_->input().OnlyHovering());
    EXPECT_EQ(window_->interaction().hovered.get(), Node("Canvas/Dialog/Return"));
    EXPECT_FALSE(move(cx + 1, cy + 1)) << "over the same button: nothing changes";
    EXPECT_TRUE(move(cx, 5)) << "off it";
    EXPECT_FALSE(move(cx + 3, 6)) << "over the same place off it";
    // The press goes through the queue and stays held across the next check, where a move of a
    // single pixel counts although the control under the pointer is the same.
    Button(SDL_MOUSEBUTTONDOWN, cx, cy);
    window_->PumpEvents();
    EXPECT_TRUE(move(cx + 1, cy)) << "a move with the pointer down drags";
    EXPECT_FALSE(window_->input().OnlyHovering());
    // Releases the button so that the test does not end in the middle of a press.
    Button(SDL_MOUSEBUTTONUP, cx + 1, cy);
    window_->PumpEvents();
}

TEST_F(WindowTest, ModalDialogEatsInputMeantForWhatLiesBeneath) {
    int entered = 0;
    auto* enter = Node("Canvas/Enter")->GetComponent<engine::Button>();
    enter->onClick.AddListener([&] { ++entered; });
    ASSERT_TRUE(window_->Render());
    Rect under = Drawn("Canvas/Enter");
    // The same click is first tried without a dialog. It has to work here, or the unchanged count
    // at the end would prove nothing.
    ClickCentre(under);
    ASSERT_EQ(entered, 1);

    ASSERT_TRUE(OpenDialog("提示"));
    // Clicks the remembered place, which is now covered. Rendering inside the click puts the
    // dialog into the view before the press is matched.
    ClickCentre(under);
    EXPECT_EQ(entered, 1) << "the click went through the dialog";
}

TEST_F(WindowTest, ClickOnANodeDestroyedSinceTheFrameWasDrawnIsSafe) {
    engine::Node* dialog = OpenDialog("提示");
    ASSERT_TRUE(dialog);
    Rect r = Drawn("Canvas/Dialog/Return");
    // The frame on screen still shows the dialog; the game destroys it before the click.
    runtime_->Destroy(dialog);
    // No render may follow this step: the view must still be the one from before the destruction.
    // That is why the events are pushed by hand, as the click helper renders first.
    runtime_->Step();
    Motion(r.x + r.w / 2, r.y + r.h / 2);
    Button(SDL_MOUSEBUTTONDOWN, r.x + r.w / 2, r.y + r.h / 2);
    Button(SDL_MOUSEBUTTONUP, r.x + r.w / 2, r.y + r.h / 2);
    window_->PumpEvents();
    // The press found the place of the old button but must not hold on to it. The view, too, must
    // no longer answer for the destroyed node, although no new frame was drawn.
    EXPECT_FALSE(window_->interaction().pressed);
    EXPECT_EQ(window_->view().Find(dialog), nullptr);
}

TEST_F(WindowTest, ChineseTextTypedThroughTextInputReachesTheField) {
    auto* field = Node("Canvas/Name")->GetComponent<engine::InputField>();
    std::vector<std::string> ended;
    // Collects the text of every end of editing, so the test sees both that none comes while
    // typing and that Return brings exactly one.
    field->onEndEdit.AddListener([&](std::string t) { ended.push_back(t); });
    ClickCentre(Drawn("Canvas/Name"));
    // Text events go to the focused field, so the click has to give it the focus before anything
    // is typed.
    ASSERT_EQ(window_->interaction().focused.get(), Node("Canvas/Name"));
    // Two events read in one go are appended in order, as an input method may deliver a name in
    // pieces.
    TextInput("青云");
    TextInput("子");
    window_->PumpEvents();
    EXPECT_EQ(field->text(), "青云子");
    EXPECT_TRUE(ended.empty()) << "editing ended while typing";

    // Removes one whole character, which is three bytes in UTF-8, not just the last byte.
    Key(SDLK_BACKSPACE);
    window_->PumpEvents();
    EXPECT_EQ(field->text(), "青云");

    // The character limit (7) counts characters, not bytes.
    TextInput("一二三四五六");
    window_->PumpEvents();
    // Two characters were there, so five of the six typed ones fit: 2 + 5 = 7. The input is cut at
    // the limit and not refused as a whole.
    EXPECT_EQ(field->text(), "青云一二三四五");

    // Return ends the editing: the listener gets the full text once and the field loses the focus.
    Key(SDLK_RETURN);
    window_->PumpEvents();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "青云一二三四五");
    EXPECT_FALSE(window_->interaction().focused);

    // The typed name is what the demo greets.
    ClickCentre(Drawn("Canvas/Enter"));
    // Tags are stripped before comparing, so the check is on the words of the greeting and not on
    // its markup.
    EXPECT_EQ(engine::StripTags(Node("Canvas/Status")->GetComponent<engine::Text>()->text),
              "欢迎, 青云一二三四五");
}

TEST_F(WindowTest, HiddenNodeIsNeitherDrawnNorClickable) {
    // The red "背包已满" panel starts hidden: nothing red on screen, no item for it.
    Png hidden = Shot("hidden.png");
    // This zero also makes the later count meaningful: red pixels in the second picture can only
    // come from the panel.
    EXPECT_EQ(CountRed(hidden, {0, 0, 540, 960}), 0);
    EXPECT_EQ(window_->view().Find(Node("Canvas/Panel")), nullptr);

    Node("Canvas/Panel")->SetActive(true);
    Png shown = Shot("shown.png");
    EXPECT_GT(CountRed(shown, Drawn("Canvas/Panel")), 100);

    // A hidden button where the pointer lands: its listener does not run, and
    // neither does that of its hidden parent's children.
    int entered = 0;
    Node("Canvas/Enter")->GetComponent<engine::Button>()->onClick.AddListener([&] { ++entered; });
    // Taken while the button is still visible, because a hidden node has no rectangle. The click
    // then renders a frame without the button before it presses there.
    Rect was = Drawn("Canvas/Enter");
    Node("Canvas/Enter")->SetActive(false);
    ClickCentre(was);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(window_->view().Find(Node("Canvas/Enter")), nullptr);
}

TEST_F(WindowTest, ToggleDropdownAndSliderAnswerThePointer) {
    auto* music = Node("Canvas/Music")->GetComponent<engine::Toggle>();
    // The starting state is asserted so that the click is known to have switched it off.
    ASSERT_TRUE(music->isOn());
    ClickCentre(Drawn("Canvas/Music"));
    EXPECT_FALSE(music->isOn());

    auto* area = Node("Canvas/Area")->GetComponent<engine::Dropdown>();
    ClickCentre(Drawn("Canvas/Area"));
    ASSERT_EQ(window_->interaction().openDropdown.get(), Node("Canvas/Area"));
    // The first click opened the list, but its rows are laid out by the next render; without it
    // there would be nothing to pick from.
    ASSERT_TRUE(window_->Render());
    ASSERT_EQ(window_->view().dropdownRows().size(), 3u);
    // Copied, not referenced: the click renders again, which may rebuild the rows.
    Rect row = window_->view().dropdownRows()[2];
    ClickCentre(row);
    // The value is the index of the row, counted from zero, and picking one closes the list.
    EXPECT_EQ(area->value(), 2);
    EXPECT_FALSE(window_->interaction().openDropdown);

    auto* speed = Node("Canvas/Speed")->GetComponent<engine::Slider>();
    Rect s = Drawn("Canvas/Speed");
    ASSERT_TRUE(window_->Render());
    // Pressed near the left end and dragged to the right before the release, all read in one go.
    // The drag stops one pixel short of the edge, and the value is still expected to be exactly
    // 10.
    Button(SDL_MOUSEBUTTONDOWN, s.x + 1, s.y + s.h / 2);
    Motion(s.x + s.w - 1, s.y + s.h / 2);
    Button(SDL_MOUSEBUTTONUP, s.x + s.w - 1, s.y + s.h / 2);
    window_->PumpEvents();
    EXPECT_FLOAT_EQ(speed->value(), 10.f) << "dragged to the end of the track";
    // The demo passes the slider's value on to the speed of game time, so the drag is seen to
    // reach the game as well as the widget.
    EXPECT_DOUBLE_EQ(runtime_->time().timeScale, 10.0);
}

TEST_F(WindowTest, EscapeIsTheBackKeyForOneFrame) {
    // Reading the event only stores the key. The next step makes it visible to the game, and the
    // step after that clears it, so a frame's code sees one press once.
    Key(SDLK_ESCAPE);
    window_->PumpEvents();
    EXPECT_FALSE(runtime_->keys().GetBackKeyDown()) << "seen before its frame";
    runtime_->Step();
    EXPECT_TRUE(runtime_->keys().GetBackKeyDown());
    runtime_->Step();
    EXPECT_FALSE(runtime_->keys().GetBackKeyDown());

    // While typing, Escape only ends the typing.
    ClickCentre(Drawn("Canvas/Name"));
    Key(SDLK_ESCAPE);
    window_->PumpEvents();
    runtime_->Step();
    EXPECT_FALSE(runtime_->keys().GetBackKeyDown());
    // The field used the key up: it lost the focus, and the game was not told of a back key.
    EXPECT_FALSE(window_->interaction().focused);
}

TEST_F(WindowTest, SignatureFollowsWhatIsVisibleOnly) {
    // The idle loop redraws only when this changes.
    auto& view = window_->view();
    auto& state = window_->interaction();
    // The signature is computed from the tree directly, without rendering, so it can be compared
    // between changes.
    std::uint64_t a = view.Signature(*runtime_, state);
    runtime_->RunFrames(10);
    // Ten frames pass with nothing visible changing. If time alone changed the signature, an idle
    // window would redraw without end.
    EXPECT_EQ(view.Signature(*runtime_, state), a) << "frames alone changed the signature";
    Node("Canvas/Status")->GetComponent<engine::Text>()->text = "变了";
    EXPECT_NE(view.Signature(*runtime_, state), a);
    // A new reference value that includes the changed label; the hidden panel's text must leave it
    // as it is.
    std::uint64_t b = view.Signature(*runtime_, state);
    // A hidden node's content is not visible.
    Node("Canvas/Panel")->GetComponent<engine::Text>()->text = "看不见";
    EXPECT_EQ(view.Signature(*runtime_, state), b);
}

TEST_F(WindowTest, ScriptScreenshotCommandWritesTheWindowsFrame) {
    std::string path = (dir_ / "script.png").string();
    std::string error;
    // Goes through the runtime's services, the way a script would. The capture there is the one
    // the fixture took from the window.
    ASSERT_TRUE(runtime_->services().capture->CapturePng(path, &error)) << error;
    Png png = ReadPng(path);
    EXPECT_EQ(png.w, 540);
    // A bad path is an error that names it.
    EXPECT_FALSE(
        runtime_->services().capture->CapturePng((dir_ / "no/such/dir/x.png").string(), &error));
    // The reused error string must now name the directory that could not be written to.
    EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
}

TEST_F(WindowTest, ResizeRescalesTheCanvas) {
    ASSERT_TRUE(window_->Render());
    Rect before = Drawn("Canvas/Enter");
    // Half the size on both axes, so the canvas scale falls from 0.75 to 0.375 whichever ratio it
    // follows. One pixel of tolerance allows for rounding.
    window_->Resize(270, 480);
    ASSERT_TRUE(window_->Render());
    Rect after = Drawn("Canvas/Enter");
    EXPECT_NEAR(after.w, before.w / 2, 1.0);
    EXPECT_NEAR(after.y, before.y / 2, 1.0);
}

// A scroll view in a screen of its own.
class ScrollTest : public WindowTest {
protected:
    // Sets up the demo first and then replaces its runtime by one that reads a small log screen
    // from memory, keeping the same window.
    void SetUp() override {
        WindowTest::SetUp();
        auto memory = std::make_unique<engine::MemoryResources>();
        memory->AddXml("Screens/Log", R"(<screen name="Log">
          <node name="Canvas"><Canvas/><CanvasScaler referenceWidth="720" referenceHeight="1280"/>
            <node name="BigLog" w="600" h="400" follow="end">
              <ScrollRect content="Viewport/Content"/>
              <node name="Viewport" pad="0"><node name="Content"><Text text="" fontSize="30" align="upper-left"/></node></node>
              <node name="Scrollbar Vertical" dock="right" w="12"><Scrollbar/></node>
            </node>
          </node></screen>)");
        // The plain pointer is kept for use, while ownership moves to the fixture a few lines
        // down. The object itself does not move, so the pointer stays good.
        memory_ = memory.get();
        // A copy of the services already in use; only the resources are exchanged, so settings,
        // clipboard and capture are still those of the fixture.
        engine::Services s = runtime_->services();
        s.resources = memory_;
        owned_ = std::move(memory);
        // The new runtime is built before the assignment destroys the old one, and the window is
        // attached to the new one before the screen is loaded.
        window_->Attach(*(runtime_ = std::make_unique<engine::Runtime>(s)));
        std::string error;
        ASSERT_TRUE(runtime_->LoadScreenNow("Log", &error)) << error;
        runtime_->Step();
    }
    // The line counter runs on from call to call, so no two lines read alike. Rendering is part of
    // adding, because the tests read the scroll view's measurements and position right after it.
    void AddLines(int n) {
        auto* t = Node("Canvas/BigLog/Viewport/Content")->GetComponent<engine::Text>();
        for (int i = 0; i < n; ++i) t->text += "第" + std::to_string(lines_++) + "行 获得灵石\n";
        runtime_->Step();
        ASSERT_TRUE(window_->Render());
    }
    // The wheel event carries no position: it acts on what the pointer is over, so a move over the
    // log has to be sent before it. The whole-number field loses fractions, and the precise one
    // keeps them.
    void Wheel(float dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<int>(dy);
        e.wheel.preciseY = dy;
        Push(e);
        window_->PumpEvents();
    }
    engine::ScrollRect* Scroll() {
        return Node("Canvas/BigLog")->GetComponent<engine::ScrollRect>();
    }
    engine::MemoryResources* memory_ = nullptr;
    // Owns the in-memory screen. It is destroyed before the members of the base fixture, which is
    // fine because TearDown has released the runtime by then.
    std::unique_ptr<engine::MemoryResources> owned_;
    int lines_ = 0;
};

TEST_F(ScrollTest, LogAtItsEndFollowsNewLinesAndWheelScrollsBack) {
    // Three lines are shorter than the view, so there is nothing to scroll yet. This is the
    // starting case for a log that grows past its view.
    AddLines(3);
    EXPECT_EQ(window_->view().ScrollOf(Scroll())->contentHeight <=
                  window_->view().ScrollOf(Scroll())->view.h,
              true);
    AddLines(40);
    // It fitted until now: it follows to the end.
    EXPECT_FLOAT_EQ(Scroll()->verticalNormalizedPosition(), 0.f);
    auto* bar = Node("Canvas/BigLog/Scrollbar Vertical")->GetComponent<engine::Scrollbar>();
    // The size is the visible share of the content: below one half means that more than twice the
    // view's height has been written.
    EXPECT_LT(bar->size, 0.5f);
    EXPECT_FLOAT_EQ(bar->value(), 0.f);

    // The newest line is in view, the first is cut away.
    Rect view = window_->view().ScrollOf(Scroll())->view;
    Rect content = Drawn("Canvas/BigLog/Viewport/Content");
    // At the end the lower edges of content and view meet, which puts the newest line at the
    // bottom. Position 0 means this end and 1 the top.
    EXPECT_NEAR(content.y + content.h, view.y + view.h, 1.0);

    // Scrolled back by the wheel, it stays where the player left it.
    Rect log = Drawn("Canvas/BigLog");
    // Puts the pointer over the log, so that the wheel has something to scroll.
    Motion(log.x + log.w / 2, log.y + log.h / 2);
    Wheel(2);
    float back = Scroll()->verticalNormalizedPosition();
    EXPECT_GT(back, 0.f);
    AddLines(5);
    // New lines make the content longer, and a log still following would be back at exactly 0.
    EXPECT_GT(Scroll()->verticalNormalizedPosition(), 0.f);

    // Dragged to the bottom again, it follows again.
    Scroll()->SetVerticalNormalizedPosition(0);
    AddLines(5);
    EXPECT_FLOAT_EQ(Scroll()->verticalNormalizedPosition(), 0.f);
}

TEST_F(ScrollTest, DraggingTheLogScrollsItAndClicksNothing) {
    AddLines(40);
    Scroll()->SetVerticalNormalizedPosition(1);  // at the top
    engine::Node* content = Node("Canvas/BigLog/Viewport/Content");
    engine::Node* b = content->CreateChild("Btn");
    // Larger than the log's view, so the press in the middle of the log lands on a button. That is
    // the case where a drag and a click have to be told apart.
    b->size = {600, 1000};
    int clicks = 0;
    b->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    runtime_->Step();
    Rect log = Drawn("Canvas/BigLog");
    float x = log.x + log.w / 2, y = log.y + log.h / 2;
    Button(SDL_MOUSEBUTTONDOWN, x, y);
    // Moves of 40 and then 80 more pixels must add up: 120 in all, measured from the press.
    Motion(x, y - 40);
    Motion(x, y - 120);
    Button(SDL_MOUSEBUTTONUP, x, y - 120);
    window_->PumpEvents();
    const ScrollView* sv = window_->view().ScrollOf(Scroll());
    ASSERT_TRUE(sv);
    // Dragged up by 120 px: the content moved 120 px towards its end.
    float range = sv->contentHeight - sv->view.h;
    // The position runs from 1 at the top to 0 at the end over the hidden part of the content.
    // With 1200 px hidden, a drag of 120 would give 1 - 0.1 = 0.9.
    EXPECT_NEAR(Scroll()->verticalNormalizedPosition(), 1.f - 120.f / range, 1e-3);
    EXPECT_EQ(clicks, 0) << "a drag is not a click";

    // The scroll bar's handle drags the log too: to its bottom is the end.
    Rect bar = Drawn("Canvas/BigLog/Scrollbar Vertical");
    Button(SDL_MOUSEBUTTONDOWN, bar.x + bar.w / 2, bar.y + 2);
    // Goes 50 px past the lower end of the bar; the position must stop at 0 and not turn negative.
    Motion(bar.x + bar.w / 2, bar.y + bar.h + 50);
    Button(SDL_MOUSEBUTTONUP, bar.x + bar.w / 2, bar.y + bar.h + 50);
    window_->PumpEvents();
    EXPECT_FLOAT_EQ(Scroll()->verticalNormalizedPosition(), 0.f);
}

TEST_F(ScrollTest, LinesScrolledOutOfViewAreNotClickable) {
    AddLines(40);
    // A button inside the content, scrolled away above the viewport.
    engine::Node* content = Node("Canvas/BigLog/Viewport/Content");
    engine::Node* b = content->CreateChild("Btn");
    b->size = {100, 40};
    // Pinned to the top of the content, which the log, following its end, has scrolled far above
    // the view.
    b->hints["anchor"] = "top";
    int clicks = 0;
    b->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    runtime_->Step();
    ASSERT_TRUE(window_->Render());
    const ViewItem* item = window_->view().Find(b);
    // The item stays listed even though none of it is visible, so hit testing has to look at the
    // clip and not only at the rectangle.
    ASSERT_TRUE(item);
    // No overlap between the button and the visible part of the log.
    EXPECT_TRUE(item->rect.Intersect(item->clip).Empty());
    // The point lies inside the button's own rectangle, yet nothing may be found there because it
    // is outside the clip.
    EXPECT_EQ(window_->view().Hit(item->rect.x + 5, item->rect.y + 5), nullptr);
    (void)clicks;
}

TEST_F(WindowTest, PointerEventsReachTheNodeThatRegisteredThem) {
    engine::Node* pad = runtime_->CreateNode("Pad", Node("Canvas"));
    // Covers the whole canvas on the modal layer, so every press of this test lands on the pad and
    // not on the demo's controls.
    pad->hints["dock"] = "overlay";
    pad->hints["layer"] = "modal";
    auto* pe = pad->AddComponent<engine::PointerEvents>();
    std::vector<std::string> seen;
    pe->onPointerDown.AddListener([&](engine::PointerData d) {
        // Counted from the bottom: a press at y = 900 in a window 960 high reads as 60.
        seen.push_back("down " + std::to_string(int(d.position.y)));
    });
    pe->onDrag.AddListener(
        [&](engine::PointerData d) { seen.push_back("drag " + std::to_string(int(d.delta.x))); });
    // Keeps the data of the release, so that both kinds of position can be compared after the
    // events are read.
    engine::PointerData up;
    pe->onPointerUp.AddListener([&](engine::PointerData d) {
        seen.push_back("up");
        up = d;
    });
    runtime_->Step();
    ASSERT_TRUE(window_->Render());
    Button(SDL_MOUSEBUTTONDOWN, 100, 900);
    Motion(130, 900);
    Button(SDL_MOUSEBUTTONUP, 130, 900);
    window_->PumpEvents();
    // Positions as the toolkit gives them: from the bottom of the window.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 60", "drag 30", "up"}));
    // The same place in the canvas's own units, for nodes placed on the canvas.
    const ViewItem* item = window_->view().Find(pad);
    ASSERT_NE(item, nullptr);
    ASSERT_GT(item->scale, 0);
    // Canvas units times the item's scale give window pixels: at 0.75 an x of 130 px is about
    // 173.3 units.
    EXPECT_FLOAT_EQ(up.canvasPosition.x * item->scale, up.position.x);
    EXPECT_FLOAT_EQ(up.canvasPosition.y * item->scale, up.position.y);
    EXPECT_FLOAT_EQ(up.position.x, 130);
}

// The loop reads the queue once per wake: moves that came together while nothing is
// held show only where the pointer ended, and every move of a drag still counts.
TEST_F(WindowTest, MovesQueuedTogetherCountAsTheLastUnlessAPressIsHeld) {
    ASSERT_TRUE(OpenDialog("背包已满"));
    const Rect r = Drawn("Canvas/Dialog/Return");
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    engine::Node* ret = Node("Canvas/Dialog/Return");

    // Brings the pointer to a known place off the button and reads it, so the results below are
    // measured against a settled hover.
    Motion(5, 5);
    GameWindow::EventsRead read = window_->HandleQueued();
    engine::Node* away = window_->interaction().hovered.get();
    ASSERT_NE(away, ret);
    // Both moves are in the queue before it is read. Handled one by one, the first would light the
    // button up and count as a change.
    Motion(cx, cy);
    Motion(6, 6);
    read = window_->HandleQueued();
    EXPECT_FALSE(read.changed) << "onto the button and off it between two reads: nothing shows";
    EXPECT_TRUE(read.onlyHovering);
    EXPECT_FALSE(read.interacted);
    EXPECT_EQ(window_->interaction().hovered.get(), away);

    // The same two places in the other order: the last one counts, so this time the highlight
    // changes.
    Motion(6, 6);
    Motion(cx, cy);
    read = window_->HandleQueued();
    EXPECT_TRUE(read.changed) << "ending over the button: its highlight";
    EXPECT_EQ(window_->interaction().hovered.get(), ret);

    // A move before a press is its own: the press follows it.
    Motion(5, 5);
    Button(SDL_MOUSEBUTTONDOWN, cx, cy);
    read = window_->HandleQueued();
    EXPECT_TRUE(read.interacted);
    EXPECT_FALSE(read.onlyHovering);
    // The press is matched at its own place, so the earlier move to the corner does not matter.
    EXPECT_EQ(window_->interaction().pressed.get(), ret);
    // Let go off the button, so the dialog's listener does not run and nothing is held when the
    // pad is added.
    Button(SDL_MOUSEBUTTONUP, 5, 5);
    window_->HandleQueued();

    // While a press is held each move drags, in order.
    engine::Node* pad = runtime_->CreateNode("Pad", Node("Canvas"));
    pad->hints["dock"] = "overlay";
    pad->hints["layer"] = "modal";
    std::vector<std::string> seen;
    auto* pe = pad->AddComponent<engine::PointerEvents>();
    pe->onDrag.AddListener(
        [&](engine::PointerData d) { seen.push_back("drag " + std::to_string(int(d.delta.x))); });
    runtime_->Step();
    ASSERT_TRUE(window_->Render());
    // Measured from the move before: 110 - 100 = 10, then 130 - 110 = 20. Joining the moves would
    // give a single drag of 30.
    Button(SDL_MOUSEBUTTONDOWN, 100, 900);
    Motion(110, 900);
    Motion(130, 900);
    Button(SDL_MOUSEBUTTONUP, 130, 900);
    read = window_->HandleQueued();
    EXPECT_TRUE(read.interacted);
    EXPECT_EQ(seen, (std::vector<std::string>{"drag 10", "drag 20"}));
}

TEST_F(WindowTest, ModalDialogStaysOverPanelsShownAfterIt) {
    engine::Node* dialog = OpenDialog("提示");
    ASSERT_TRUE(dialog);
    int confirmed = 0, panel = 0;
    auto* ret = dialog->Find("Return")->GetComponent<engine::Button>();
    // With the dialog's own listeners gone, a click that reaches the button does nothing but
    // count.
    ret->onClick.RemoveAllListeners();
    ret->onClick.AddListener([&] { ++confirmed; });
    // A full-screen panel opened later, below the dialog in sibling order's terms.
    engine::Node* later = runtime_->CreateNode("Later", Node("Canvas"));
    // The panel fills the canvas, so the centre of the dialog's button lies in both. The two
    // counters show which of them got the click.
    later->hints["dock"] = "overlay";
    later->AddComponent<engine::Button>()->onClick.AddListener([&] { ++panel; });
    runtime_->Step();
    ClickCentre(Drawn("Canvas/Dialog/Return"));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(panel, 0);
}

// Front is written first in the screen, so drawing in document order would leave Back on top. Only
// the sorting orders, 5 against 1, put Front above it.
TEST_F(WindowTest, HigherSortingOrderIsDrawnAndHitFirst) {
    auto memory = std::make_unique<engine::MemoryResources>();
    memory->AddXml("Screens/Two", R"(<screen name="Two">
      <node name="Front"><Canvas sortingOrder="5"/><CanvasScaler referenceWidth="720" referenceHeight="1280"/>
        <node name="B" w="300" h="300"><Button/><Image color="#ff0000"/></node></node>
      <node name="Back"><Canvas sortingOrder="1"/>
        <node name="B" w="300" h="300"><Button/><Image color="#0000ff"/></node></node>
    </screen>)");
    // The window stays the same. A new runtime gets a copy of the services with other resources,
    // and the window is attached to it before the screen is loaded.
    engine::Services s = runtime_->services();
    s.resources = memory.get();
    runtime_ = std::make_unique<engine::Runtime>(s);
    window_->Attach(*runtime_);
    std::string error;
    ASSERT_TRUE(runtime_->LoadScreenNow("Two", &error)) << error;
    runtime_->Step();
    int front = 0, back = 0;
    Node("Front/B")->GetComponent<engine::Button>()->onClick.AddListener([&] { ++front; });
    Node("Back/B")->GetComponent<engine::Button>()->onClick.AddListener([&] { ++back; });
    Png png = Shot("sorting.png");
    // The middle of the 540 x 960 window, which lies inside both centred squares. Red means that
    // Front was drawn last, and the click at the same point checks that hits follow the same
    // order.
    const unsigned char* centre = png.At(270, 480);
    EXPECT_TRUE(IsRed(centre)) << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
    Click(270, 480);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
}

// Checks the two sides of a toast: its rise follows the running clip, and a click on it goes to
// the button underneath.
TEST_F(WindowTest, ToastsRiseWithTheirAnimationAndNeverCatchInput) {
    engine::Node* pool = runtime_->CreateNode("TipPool", Node("Canvas"));
    pool->hints["dock"] = "overlay";
    pool->hints["layer"] = "toast";
    engine::Node* toast = pool->CreateChild("Tip");
    toast->size = {500, 60};
    toast->hints["motion"] = "rise";
    // Given in canvas units, so it is 150 px in the window at the scale of 0.75.
    toast->hints["rise"] = "200";
    auto* anim = toast->AddComponent<engine::Animator>();
    toast->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0.7f};
    int under = 0;
    Node("Canvas/Enter")->GetComponent<engine::Button>()->onClick.AddListener([&] { ++under; });
    anim->Play("Showtip2", 1.0);
    runtime_->Step();
    // Measured after one frame of the clip, so the distance below is between two moments of the
    // animation and not from its very start.
    Rect start = Drawn("Canvas/TipPool/Tip");
    // Thirty frames of a clip one second long, at sixty frames a second, are half of it: 200 x
    // 0.75 x 0.5 = 75 px. The tolerance of 3 allows for a frame more or less.
    runtime_->RunFrames(30);
    Rect half = Drawn("Canvas/TipPool/Tip");
    // Half way through its clip it has risen half of 200 canvas units (0.75 px each).
    EXPECT_NEAR(start.y - half.y, 200 * 0.75 * (30.0 / 60.0), 3.0);
    EXPECT_EQ(window_->view().Find(toast)->tier, 2);
    // A toast over a button lets the click through.
    Rect enter = Drawn("Canvas/Enter");
    // Stops the clip, so the toast can be placed by hand.
    anim->SetEnabled(false);
    // Turns the button's centre from window pixels into canvas units. The canvas origin is the
    // middle of the window, y = 480, and its y points up, hence the minus. A centre at 780 px
    // gives -(780 - 480) / 0.75 = -400.
    toast->localPosition.y = -(enter.y + enter.h / 2 - 480) / 0.75f;
    Rect over = Drawn("Canvas/TipPool/Tip");
    ASSERT_TRUE(over.Contains(enter.x + enter.w / 2, enter.y + enter.h / 2))
        << "the toast is not over the button";
    // The assertion above has made sure that the toast covers this point, so a count of 1 means
    // the click passed through it.
    ClickCentre(enter);
    EXPECT_EQ(under, 1);
}

// Compares a pixel of the button's fill in two pictures. The point 12 px in from the left edge is
// meant to miss the centred label.
TEST_F(WindowTest, DisabledButtonLooksDisabled) {
    Rect r = Drawn("Canvas/Enter");
    Png on = Shot("on.png");
    Node("Canvas/Enter")->GetComponent<engine::Button>()->interactable = false;
    Png off = Shot("off.png");
    const unsigned char* a = on.At(static_cast<int>(r.x + 12), static_cast<int>(r.y + r.h / 2));
    const unsigned char* b = off.At(static_cast<int>(r.x + 12), static_cast<int>(r.y + r.h / 2));
    // Jade when it can be pressed, grey (no hue) when it cannot.
    EXPECT_GT(a[1], a[0] + 30);
    // Red and green nearly equal means no hue in this pixel. The channels are turned into int
    // first, so the difference can be negative.
    EXPECT_LT(std::abs(int(b[1]) - int(b[0])), 16);
}

// A dialog whose root is switched off, so it cannot be tapped away, still shows its
// panel whole: only real buttons look disabled.
TEST_F(WindowTest, AHeldDialogDoesNotFadeItsPanel) {
    engine::Node* dialog = OpenDialog("道友请留步");
    ASSERT_TRUE(dialog);
    Rect r = Drawn(dialog->Path() + "/Image");
    // Near the upper edge of the panel, in its middle, to land on the fill and not on the message.
    const int x = static_cast<int>(r.x + r.w / 2), y = static_cast<int>(r.y + 12);
    Png open = Shot("held-open.png");
    std::vector<unsigned char> before(open.At(x, y), open.At(x, y) + 3);
    // Switches off the button on the dialog's root, which is the parent of the panel being looked
    // at.
    dialog->GetComponent<engine::Button>()->interactable = false;
    Png held = Shot("held.png");
    const unsigned char* after = held.At(x, y);
    // Compares red, green and blue; two steps of tolerance allow for rounding but not for a fade.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(after[c]), int(before[c]), 2) << "channel " << c;
}

// Sprites from PNG files of the resources, and the frame of one that is missing.
class SpriteTest : public WindowTest {
protected:
    // Builds a small resource folder on disk and then opens a new window and runtime on it. The
    // base set-up runs first because it creates the directory used here.
    void SetUp() override {
        WindowTest::SetUp();
        root_ = dir_ / "res";
        std::filesystem::create_directories(root_ / "UI");
        std::filesystem::create_directories(root_ / "Screens");
        std::vector<unsigned char> green(8 * 8 * 4);
        for (size_t i = 0; i < green.size(); i += 4) {
            // A single opaque colour, so scaling the sprite up cannot change what a pixel inside
            // it reads.
            green[i] = 0x20, green[i + 1] = 0xe0, green[i + 2] = 0x40, green[i + 3] = 0xff;
        }
        // The last argument is the length of a row in bytes: 8 pixels x 4 = 32.
        ASSERT_TRUE(stbi_write_png((root_ / "UI/Green.png").c_str(), 8, 8, 4, green.data(), 32));
        std::FILE* f = std::fopen((root_ / "Screens/Sprites.xml").c_str(), "w");
        std::fputs(
            R"(<screen name="Sprites"><node name="Canvas"><Canvas/><CanvasScaler referenceWidth="720" referenceHeight="1280"/>
            <node name="Have" w="200" h="200" y="300"><Image sprite="UI/Green"/></node>
            <node name="Lack" w="400" h="200" y="-300"><Image sprite="UI/Nowhere"/></node>
          </node></screen>)",
            f);
        std::fclose(f);
        // The root of the new resources, so "UI/Green" names the picture and "Sprites" the screen
        // just written there.
        files_ = std::make_unique<engine::Resources>(root_.string());
        engine::Services s = runtime_->services();
        s.resources = files_.get();
        // The window's sprites come from the resources it was opened with.
        window_.reset();
        runtime_.reset();
        WindowConfig config;
        config.hidden = true;
        std::string error;
        window_ = GameWindow::Open(config, files_.get(), &error);
        ASSERT_TRUE(window_) << error;
        runtime_ = std::make_unique<engine::Runtime>(s);
        window_->Attach(*runtime_);
        ASSERT_TRUE(runtime_->LoadScreenNow("Sprites", &error)) << error;
        runtime_->Step();
    }
    std::filesystem::path root_;
    // Used by the window and the runtime of this fixture; TearDown releases both before this
    // member is destroyed.
    std::unique_ptr<engine::Resources> files_;
};

TEST_F(SpriteTest, SpriteIsDrawnAndAMissingOneIsANamedFrame) {
    Png png = Shot("sprites.png");
    Rect have = Drawn("Canvas/Have");
    const unsigned char* p =
        png.At(static_cast<int>(have.x + have.w / 2), static_cast<int>(have.y + have.h / 2));
    // Exact values, not ranges: an opaque sprite without a tint has to keep its own colour.
    EXPECT_EQ(int(p[0]), 0x20);
    EXPECT_EQ(int(p[1]), 0xe0);
    EXPECT_EQ(int(p[2]), 0x40);

    // The missing one: a neutral fill, and its name written in it (light pixels).
    Rect lack = Drawn("Canvas/Lack");
    // Ten pixels inside the corner, past the frame's border and away from the name.
    const unsigned char* q = png.At(static_cast<int>(lack.x + 10), static_cast<int>(lack.y + 10));
    EXPECT_EQ(int(q[0]), 0x2a);
    // Counts pixels clearly brighter than the 0x2a of the fill. Four pixels at the left and right
    // are left out, so the sides of the frame are not taken for letters.
    int light = 0;
    for (int y = static_cast<int>(lack.y); y < static_cast<int>(lack.y + lack.h); ++y) {
        for (int x = static_cast<int>(lack.x + 4); x < static_cast<int>(lack.x + lack.w - 4); ++x) {
            light += png.At(x, y)[0] > 0x70;
        }
    }
    EXPECT_GT(light, 40) << "the sprite's name is not written in its frame";
}

TEST(UrlOpener, OnlyWebAddressesAreOpened) {
    struct Row {
        const char* url;
        bool ok;
    };
    // Only http and https pass, the scheme has to stand at the very start, a host must follow the
    // slashes, and neither spaces nor line breaks may occur anywhere. A leading dash is refused
    // too, so an address cannot read as a command-line option.
    const Row rows[] = {
        {"https://example.org/notice?id=1", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"-https://example.org", false},
    };
    for (auto& row : rows) {
        std::string why;
        EXPECT_EQ(IsOpenableUrl(row.url, &why), row.ok) << row.url;
        if (!row.ok) {
            // A refusal has to come with a reason for the caller to show.
            EXPECT_FALSE(why.empty()) << row.url;
        }
    }
}

TEST(Fonts, AMissingFontFileIsNamed) {
    std::string error;
    // A file asked for by path is not quietly replaced by a search for the family, though the
    // family given here is installed.
    EXPECT_FALSE(LocateFont("/no/such/font.ttf", "WenQuanYi Micro Hei", &error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
}

// Follows one glyph through the life of the bank: measured, drawn, then surrounded by well over a
// thousand others, and at last compared with its first state.
TEST(Fonts, GlyphsAreRasterisedPerSizeOnlyWhenDrawnAndAddedWithoutMovingTheOthers) {
    std::string error;
    auto face = LocateFont("", "WenQuanYi Micro Hei", &error);
    ASSERT_TRUE(face) << error;
    FontBank bank;
    ASSERT_TRUE(bank.Load(*face, &error)) << error;

    // Measuring rasterises nothing.
    EXPECT_GT(bank.Advance(U'修', 20), 15.f);
    // No glyph and no page exist yet, so a layout can measure text without filling the atlas.
    EXPECT_EQ(bank.GlyphCount(), 0u);
    EXPECT_TRUE(bank.pages().empty());

    // A copy and not a reference, so the later comparison is against the values of this moment.
    const Glyph first = bank.Draw(U'修', 20);
    ASSERT_EQ(first.page, 0);
    EXPECT_EQ(bank.GlyphCount(), 1u);
    EXPECT_TRUE(bank.Rasterised(U'修', 20));
    EXPECT_FALSE(bank.Rasterised(U'修', 28)) << "a size gets only the characters drawn at it";
    EXPECT_FLOAT_EQ(first.advance, bank.Advance(U'修', 20));
    EXPECT_GT(first.x1 - first.x0, 10.f);
    EXPECT_GT(first.y1 - first.y0, 10.f);
    EXPECT_GE(first.y0, 0.f) << "the glyph lies inside its cell";
    EXPECT_LE(first.y1, bank.LineHeight(20));

    // Reads a glyph's alpha values back from its page. The texture coordinates are fractions of
    // the page, so they are multiplied by its size and rounded to whole texels.
    auto pixelsOf = [&](const Glyph& g) {
        const GlyphPage& p = bank.pages()[static_cast<size_t>(g.page)];
        std::vector<std::uint8_t> out;
        int x0 = static_cast<int>(std::lround(g.u0 * p.width)),
            x1 = static_cast<int>(std::lround(g.u1 * p.width));
        int y0 = static_cast<int>(std::lround(g.v0 * p.height)),
            y1 = static_cast<int>(std::lround(g.v1 * p.height));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                out.push_back(p.alpha[static_cast<size_t>(y) * p.width + x]);
        }
        return out;
    };
    // Taken before the mass of other glyphs is drawn, to show later that none of them wrote into
    // this box.
    const auto before = pixelsOf(first);
    EXPECT_GT(std::count_if(before.begin(), before.end(), [](std::uint8_t a) { return a > 128; }),
              20);

    // Many more glyphs at other sizes: the first keeps its place and its pixels.
    int drawn = 0;
    // Five sizes of 300 characters make 1500 draws. Characters without a picture come back with a
    // negative page and are not counted, so the limit is 1000.
    for (int px : {12, 20, 28, 44, 80}) {
        for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c)
            drawn += bank.Draw(c, static_cast<float>(px)).page >= 0;
    }
    EXPECT_GT(drawn, 1000);
    EXPECT_GT(bank.pages().size(), 1u) << "a full page gets a new page beside it";
    const Glyph& again = bank.Draw(U'修', 20);
    EXPECT_EQ(again.page, first.page);
    EXPECT_FLOAT_EQ(again.u0, first.u0);
    EXPECT_FLOAT_EQ(again.v0, first.v0);
    // Same page, same corner and same alpha values: adding glyphs neither moved nor overwrote this
    // one.
    EXPECT_EQ(pixelsOf(again), before);

    // No two glyphs share texels.
    std::vector<std::array<float, 5>> boxes;
    for (int px : {12, 20, 28, 44, 80}) {
        for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
            const Glyph& g = bank.Draw(c, static_cast<float>(px));
            // Glyphs with nothing to draw have no box and are left out. The page comes first in
            // the array, so sorting brings the boxes of one page together, ordered by their left
            // edge.
            if (g.page >= 0) boxes.push_back({static_cast<float>(g.page), g.u0, g.v0, g.u1, g.v1});
        }
    }
    std::sort(boxes.begin(), boxes.end());
    int overlaps = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Compares each box with the 399 after it and not with all, which keeps the number of
        // pairs down.
        for (size_t j = i + 1; j < boxes.size() && j < i + 400; ++j) {
            auto& a = boxes[i];
            auto& b = boxes[j];
            // Two boxes overlap when they cross on both axes of the same page. The comparisons are
            // strict, so boxes that only touch do not count.
            if (a[0] == b[0] && a[1] < b[3] && b[1] < a[3] && a[2] < b[4] && b[2] < a[4])
                ++overlaps;
        }
    }
    EXPECT_EQ(overlaps, 0);

    // A character the face lacks draws as a question mark.
    const Glyph& missing = bank.Draw(U'\U0001F600', 20);
    // The glyph before is still held by reference while this one is drawn, so the test relies on
    // the bank not moving its stored glyphs.
    const Glyph& question = bank.Draw(U'?', 20);
    EXPECT_EQ(missing.page, question.page);
    EXPECT_FLOAT_EQ(missing.u0, question.u0);
    EXPECT_FLOAT_EQ(bank.Advance(U'\U0001F600', 20), question.advance);
    // A space has an advance and nothing to draw.
    EXPECT_EQ(bank.Draw(U' ', 20).page, -1);
    // Layout still needs the width of a space, so only the page is missing, not the advance.
    EXPECT_GT(bank.Draw(U' ', 20).advance, 0.f);
}

TEST(Fonts, TheFoundFaceIsRememberedWhileNothingItDependsOnChanged) {
    std::string error;
    auto found = LocateFont("", "WenQuanYi Micro Hei", &error);
    ASSERT_TRUE(found) << error;
    auto dir = std::filesystem::path(::testing::TempDir()) / "font_cache";
    // Clears what an earlier run may have left, as the first check needs an empty cache.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A copy of the face whose time the test can move.
    const FontFace face{(dir / "face.ttc").string(), found->index};
    std::filesystem::copy_file(found->file, face.file);
    // The directory "deeper" is not created here, so remembering the font has to make it.
    const std::string cache = (dir / "deeper" / "font").string();

    EXPECT_FALSE(RememberedFont(cache, "WenQuanYi Micro Hei")) << "nothing remembered yet";
    ASSERT_TRUE(RememberFont(cache, "WenQuanYi Micro Hei", face));
    auto again = RememberedFont(cache, "WenQuanYi Micro Hei");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->file, face.file);
    EXPECT_EQ(again->index, face.index);
    EXPECT_FALSE(RememberedFont(cache, "Noto Sans CJK SC")) << "another family is looked up";

    // Moves the file's time back an hour, not forward: a difference in either direction makes the
    // entry invalid, not just a newer file.
    std::filesystem::last_write_time(
        face.file, std::filesystem::last_write_time(face.file) - std::chrono::hours(1));
    EXPECT_FALSE(RememberedFont(cache, "WenQuanYi Micro Hei")) << "the face file changed";

    // Stored again with the new time, so the next refusal is due to the missing file and not to
    // the old stamp.
    ASSERT_TRUE(RememberFont(cache, "WenQuanYi Micro Hei", face));
    std::filesystem::remove(face.file);
    EXPECT_FALSE(RememberedFont(cache, "WenQuanYi Micro Hei")) << "the face file is gone";

    // An empty file, one cut off after the name, one whose index is no number, and one with an
    // empty name. Each has to read as nothing remembered and must not throw.
    for (const char* damaged : {"", "/x\n", "/x\nnot a number\nstamp\n", "\n0\n\n"}) {
        std::ofstream(cache, std::ios::trunc) << damaged;
        EXPECT_FALSE(RememberedFont(cache, "WenQuanYi Micro Hei")) << damaged;
    }
    // An empty cache path means no cache: nothing is found and nothing is stored.
    EXPECT_FALSE(RememberedFont("", "WenQuanYi Micro Hei"));
    EXPECT_FALSE(RememberFont("", "WenQuanYi Micro Hei", face));
}

TEST_F(WindowTest, AWindowStartsFromARememberedFaceAndLooksUpAgainWhenItIsNoFont) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "font_cache_window";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cache = (dir / "font").string();
    const std::string notAFont = (dir / "notes.txt").string();
    std::ofstream(notAFont) << "this is no font at all, only some words";
    // The file exists and is unchanged since it was remembered, so the cache entry itself looks
    // valid. Only loading it as a font can show that it is none.
    ASSERT_TRUE(RememberFont(cache, "WenQuanYi Micro Hei", FontFace{notAFont, 0}));

    WindowConfig config;
    config.hidden = true;
    config.fontCacheFile = cache;
    std::string error;
    auto other = GameWindow::Open(config, resources_.get(), &error);
    ASSERT_TRUE(other) << error;
    // Opening the window has to succeed all the same, with a face found by the ordinary lookup.
    EXPECT_NE(other->fonts().face().file, notAFont);
    auto remembered = RememberedFont(cache, "WenQuanYi Micro Hei");
    ASSERT_TRUE(remembered) << "the face found is remembered in place of the broken one";
    // The cache now names the face in use, so the next start does not stumble over the same entry.
    EXPECT_EQ(remembered->file, other->fonts().face().file);
}

TEST(Fonts, TextureUpdatesCarryOnlyWhatWasRasterisedSince) {
    std::string error;
    auto face = LocateFont("", "WenQuanYi Micro Hei", &error);
    ASSERT_TRUE(face) << error;
    FontBank bank;
    ASSERT_TRUE(bank.Load(*face, &error)) << error;
    int made = 0, dropped = 0;
    std::vector<std::array<int, 4>> updates;
    // Three callbacks take the place of a renderer: one makes a texture, one receives a page with
    // its changed box, one drops a texture. The test counts the calls and keeps the boxes.
    bank.SetTextures(
        GlyphTextures{[&](int, int) -> void* {
                          // The counter doubles as the handle. It is raised first, so handles
                          // start at 1 and are not null.
                          return reinterpret_cast<void*>(static_cast<std::uintptr_t>(++made));
                      },
                      [&](void*, const GlyphPage& p) {
                          updates.push_back({p.dirtyX0, p.dirtyY0, p.dirtyX1, p.dirtyY1});
                      },
                      [&](void*) { ++dropped; }});
    const Glyph& a = bank.Draw(U'仙', 24);
    // Asking for the page's texture makes it; the upload after this sends the page's content to
    // it.
    ASSERT_TRUE(bank.PageTexture(a.page));
    bank.UploadPages();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0][0], 0);
    EXPECT_EQ(updates[0][1], 0);
    EXPECT_EQ(updates[0][2], FontBank::kPageSize) << "a new texture gets what the page holds";
    // The box starts at the page's corner and must reach at least to the bottom of the glyph. The
    // limit of 40 rows shows that the unused rest of the page is not sent.
    EXPECT_GE(updates[0][3], static_cast<int>(std::lround(a.v1 * FontBank::kPageSize)));
    EXPECT_LT(updates[0][3], 40);
    bank.UploadPages();
    EXPECT_EQ(updates.size(), 1u) << "nothing new, nothing sent";
    const Glyph& b = bank.Draw(U'道', 24);
    bank.UploadPages();
    ASSERT_EQ(updates.size(), 2u);
    const int size = FontBank::kPageSize;
    // The second box starts and ends where the new glyph does, so the one already on the texture
    // is not sent again.
    EXPECT_EQ(updates[1][0], static_cast<int>(std::lround(b.u0 * size)));
    EXPECT_EQ(updates[1][2], static_cast<int>(std::lround(b.u1 * size)));
    EXPECT_LT(updates[1][2] - updates[1][0], 40) << "only the new glyph's box";
    // Both glyphs share a page, so one texture was enough for two uploads.
    EXPECT_EQ(made, 1);
    // Drops the textures but not the rasterised pages, so nothing has to be drawn again when a
    // texture is next needed.
    bank.DropTextures();
    EXPECT_EQ(dropped, 1);
    // Made again on next use, with every glyph already on the page.
    ASSERT_TRUE(bank.PageTexture(a.page));
    bank.UploadPages();
    // The third update comes without any new glyph: a fresh texture is empty and needs all the
    // rows used so far, down to the later glyph's lower edge.
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates.back()[2], FontBank::kPageSize);
    EXPECT_GE(updates.back()[3], static_cast<int>(std::lround(b.v1 * FontBank::kPageSize)));
}

}  // namespace
}  // namespace app::window
