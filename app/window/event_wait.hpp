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
    // Reads what the display sent into SDL's queue (SDL_PumpEvents).
    void Pump();
    // Sleeps until an event is in SDL's queue or `until` comes (or a signal). Before
    // `watchFrom` the display is not watched: what it sends meanwhile is read at once
    // then.
    void Until(std::chrono::steady_clock::time_point until,
               std::chrono::steady_clock::time_point watchFrom = {}) const;

private:
    // The serial of the display's next request: while it stays what it was at the last
    // read, no round trip has taken events off the connection since.
    unsigned long RequestSerial() const;

    void* display_ = nullptr;  // the X display
    int fd_ = -1;              // its connection's descriptor
    unsigned long pumpedAt_ = 0;
    bool sdlWaits_ = false;
};

}  // namespace app::window
