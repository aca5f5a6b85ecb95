#pragma once
// How the window's loop sleeps until its next event or the moment it names. On X11 it
// waits on the display connection itself: SDL's own wait, when the event it reads
// comes, also sends the window a wake-up through a second connection, so each event
// woke the loop twice and cost a round of writes to the server. On Wayland SDL's wait
// sleeps in the kernel; the other drivers' waits poll, so the loop sleeps on its own.
#include <chrono>

struct SDL_Window;

namespace app::window {

class EventWait {
public:
    explicit EventWait(SDL_Window* window);
    // Sleeps until an event is in SDL's queue or `until` comes (or a signal).
    void Until(std::chrono::steady_clock::time_point until) const;

private:
    int display_ = -1;  // the X display connection's descriptor
    bool sdlWaits_ = false;
};

}  // namespace app::window
