#include "app/window/event_wait.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstring>
#include <thread>

namespace app::window {

EventWait::EventWait(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && driver && std::strcmp(driver, "x11") == 0 && SDL_GetWindowWMInfo(window, &info) &&
        info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        display_ = info.info.x11.display;
        fd_ = ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
    sdlWaits_ = fd_ < 0 && driver &&
                (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

unsigned long EventWait::RequestSerial() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (display_) return NextRequest(static_cast<Display*>(display_));
#endif
    return 0;
}

void EventWait::Pump() {
    SDL_PumpEvents();
    pumpedAt_ = RequestSerial();
}

void EventWait::Until(std::chrono::steady_clock::time_point until,
                      std::chrono::steady_clock::time_point watchFrom) const {
    using namespace std::chrono;
    if (watchFrom > steady_clock::now()) std::this_thread::sleep_until(std::min(watchFrom, until));
    const auto left = until - steady_clock::now();
    if (left <= steady_clock::duration::zero()) return;
    // Whole milliseconds rounded up: a wait cut short of the moment would spin the
    // loop until it comes.
    const int ms = static_cast<int>(ceil<milliseconds>(left).count());
    if (fd_ >= 0) {
        // What round trips since the last read brought in is queued first, else the
        // wait would sleep on events already taken from the connection; with no
        // request sent since, everything new is still on the connection.
        if (RequestSerial() != pumpedAt_) SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, ms);
    } else if (sdlWaits_) {
        SDL_WaitEventTimeout(nullptr, ms);
    } else {
        std::this_thread::sleep_until(until);
    }
}

}  // namespace app::window
