// A stand-in for a terminal that pastes with Ctrl+Shift+V (GNOME Terminal by
// default): a window of that WM_CLASS that reports on standard output what it
// receives. "ready" once its window is mapped; "paste:<text>" for Ctrl+Shift+V,
// the CLIPBOARD's UTF8_STRING as it got it; "ctrl-v" for a plain Ctrl+V, which
// a real terminal hands to its program as the control character.
//
// Usage: quillbox_fake_terminal <WM_CLASS instance> <WM_CLASS class> <title>

#include "XcbTestWindow.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using quillbox::test::intern;
using quillbox::test::say;

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fputs("usage: quillbox_fake_terminal <instance> <class> <title>\n", stderr);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("cannot connect to the X server\n", stderr);
        return 1;
    }
    const xcb_window_t window = quillbox::test::createTestWindow(connection, argv[1], argv[2], argv[3],
        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY, 320, 120);

    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t utf8 = intern(connection, "UTF8_STRING");
    const xcb_atom_t pasted = intern(connection, "_FAKE_TERMINAL_PASTE");
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);

    xcb_map_window(connection, window);
    xcb_flush(connection);

    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            say("ready");
            break;
        case XCB_KEY_PRESS: {
            const auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
            const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, press->detail, 0);
            const bool control = press->state & XCB_MOD_MASK_CONTROL;
            const bool shift = press->state & XCB_MOD_MASK_SHIFT;
            if (control && keysym == XK_v && shift) {
                xcb_convert_selection(connection, window, clipboard, utf8, pasted, press->time);
                xcb_flush(connection);
            } else if (control && keysym == XK_v) {
                say("ctrl-v");
            }
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
            if (notify->property == XCB_NONE) {
                say("paste-refused");
                break;
            }
            xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
                xcb_get_property(connection, 1, window, notify->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                nullptr);
            if (reply) {
                say("paste:" +
                    std::string(static_cast<const char *>(xcb_get_property_value(reply)),
                        static_cast<size_t>(xcb_get_property_value_length(reply))));
                std::free(reply);
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
    return 0;
}
