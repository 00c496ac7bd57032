// Must not build: the core may not talk to the window system.
#include <X11/Xlib.h>

int main()
{
    Display *display = XOpenDisplay(nullptr);
    return display ? 0 : 1;
}
