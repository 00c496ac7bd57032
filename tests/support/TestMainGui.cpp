#include "XvfbSession.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

// GUI tests get a private X server of their own unless QUILLBOX_TEST_DISPLAY
// names one to reuse (handy when watching a test with a VNC viewer).
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<quillbox::test::XvfbSession> xvfb;
    const QByteArray given = qgetenv("QUILLBOX_TEST_DISPLAY");
    if (!given.isEmpty()) {
        qputenv("DISPLAY", given);
    } else if (!::testing::GTEST_FLAG(list_tests)) {
        xvfb = std::make_unique<quillbox::test::XvfbSession>(quillbox::test::XvfbSession::Options {true});
        if (!xvfb->isRunning()) {
            std::fprintf(stderr, "cannot start Xvfb: %s\n", qPrintable(xvfb->error()));
            return 1;
        }
        xvfb->exportDisplay();
    }
    if (::testing::GTEST_FLAG(list_tests))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
