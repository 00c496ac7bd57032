// An application that copies: a window of a given WM_CLASS that takes the
// CLIPBOARD with each line it reads on standard input and serves it as
// UTF8_STRING, as an editor's Copy does. "ready" once its window is mapped;
// "copied" once it owns the clipboard with the line's text.
//
// Usage: quillbox_test_copier <WM_CLASS instance> <WM_CLASS class>

#include "XcbTestWindow.h"

#include <poll.h>

#include <cstdlib>
#include <string>

using quillbox::test::intern;
using quillbox::test::say;

// One loop serves both the X connection and standard input. A line read becomes the text and
// touches a property of the window; the server's notice of that change carries the time with which
// the clipboard is claimed. Exits with 2 on wrong arguments, 1 when the X connection or poll
// fails, and 0 when the input ends.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: quillbox_test_copier <instance> <class>\n", stderr);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("cannot connect to the X server\n", stderr);
        return 1;
    }
    // The property mask brings the notice that leads to "copied", the structure mask the one that
    // leads to "ready"; without them neither word would be printed.
    const xcb_window_t window = quillbox::test::createTestWindow(connection, argv[1], argv[2], argv[2],
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY, 240, 80);

    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t utf8 = intern(connection, "UTF8_STRING");
    const xcb_atom_t targets = intern(connection, "TARGETS");
    const xcb_atom_t stamp = intern(connection, "_QUILLBOX_TEST_COPIER_TIME");
    xcb_map_window(connection, window);
    xcb_flush(connection);

    std::string text;
    std::string pending;
    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // Empties the queue before poll() below: xcb may already have read events off the socket,
        // and poll() would not wake for those.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing types.
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
                say("ready");
                break;
            case XCB_PROPERTY_NOTIFY: {
                // The time of our own property change is the time the copy is made at.
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (notify->atom == stamp && notify->window == window) {
                    xcb_set_selection_owner(connection, window, clipboard, notify->time);
                    xcb_flush(connection);
                    say("copied");
                }
                break;
            }
            case XCB_SELECTION_REQUEST: {
                const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                xcb_selection_notify_event_t reply {};
                reply.response_type = XCB_SELECTION_NOTIFY;
                reply.time = request->time;
                reply.requestor = request->requestor;
                reply.selection = request->selection;
                reply.target = request->target;
                // Older clients may name no property; by convention the target's atom then serves
                // as the property name.
                reply.property = request->property == XCB_NONE ? request->target : request->property;
                if (request->target == targets) {
                    const xcb_atom_t offered[] = {targets, utf8};
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, reply.property,
                        XCB_ATOM_ATOM, 32, 2, offered);
                } else if (request->target == utf8) {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, reply.property, utf8, 8,
                        static_cast<uint32_t>(text.size()), text.data());
                } else {
                    // A property of None tells the requestor that this target is refused.
                    reply.property = XCB_NONE;
                }
                // Sent after the property is written, so the requestor finds the data in place
                // when the notice arrives.
                xcb_send_event(
                    connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&reply));
                xcb_flush(connection);
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        // A null event means either an empty queue or a broken connection; this tells them apart.
        if (xcb_connection_has_error(connection))
            return 1;
        if (poll(fds, 2, -1) < 0)
            return 1;
        // A closed pipe may report only POLLHUP; read() then returns 0 and the program ends.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            pending.append(buffer, static_cast<size_t>(got));
            // A read can end in mid-line: "one\ntwo\nth" yields "one" and "two", and "th" waits in
            // pending for the rest.
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                text = pending.substr(0, end);
                pending.erase(0, end + 1);
                // Writing zero bytes still raises a property notice, which is all that is needed
                // here.
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
                // Without the flush the request could stay in xcb's buffer while poll() waits for
                // its answer.
                xcb_flush(connection);
            }
        }
    }
}
