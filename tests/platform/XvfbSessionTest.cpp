#include "XvfbSession.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace quillbox::test;

namespace {

// A test maps its first window as soon as the session is up; the window
// manager must take it then, not when some later event happens to wake it.
TEST(XvfbSession, TheWindowManagerMapsAWindowMappedAsSoonAsTheSessionIsUp)
{
    XvfbSession session(XvfbSession::Options {true});
    ASSERT_TRUE(session.isRunning()) << qPrintable(session.error());

    xcb_connection_t *connection = xcb_connect(session.display().toLocal8Bit().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    // With openbox redirecting maps, only openbox managing the window maps it.
    bool mapped = false;
    QElapsedTimer waited;
    waited.start();
    while (!mapped && !xcb_connection_has_error(connection) && waited.elapsed() < 10000) {
        pollfd fd {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, 100);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                mapped = mapped || reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == window;
            std::free(event);
        }
    }
    xcb_disconnect(connection);
    EXPECT_TRUE(mapped);
}

} // namespace
