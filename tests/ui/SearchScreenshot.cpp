// Renders the search dialog with a clipboard found in another set, its match
// highlighted, for the screenshot in docs/. Usage: search_screenshot <output.png>
#include "core/records/ClipboardEntry.h"
#include "core/search/SearchMatch.h"
#include "ui/search/SearchWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

using namespace quillbox;

int main(int argc, char **argv)
{
    // QApplication takes the options Qt knows out of argc and argv, so the check below counts what
    // is left and argv[1] is the output path.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: search_screenshot <output.png>\n");
        return 2;
    }
    SearchWindow window;
    window.show();
    // The term goes in before showFound, since an edit to the search clears what was found.
    window.searchTerm()->setText(QStringLiteral("invoice"));

    const QString text =
        QStringLiteral("Hello Sam,\n\nplease find attached the invoice for the March order (no. 2024-117).\n"
                       "Payment is due within 30 days.\n\nBest regards,\nJane");
    ClipboardEntry clipboard(text);
    clipboard.setLabel(QStringLiteral("Mail to accounting"));
    clipboard.setMatchType(4);
    clipboard.setLocked(true);
    SearchMatch match;
    match.setName = QStringLiteral("Work");
    match.setIndex = 1;
    match.clipboardIndex = 3;
    match.searchFoundInText = true;
    // Start and length must cover the same word: "invoice" begins at index 37 and has 7
    // characters, so 37 to 43 are highlighted.
    match.start = text.indexOf(QStringLiteral("invoice"));
    match.length = 7;
    match.clipboard = clipboard;
    window.showFound(match, true);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // Keeps the event loop running for 300 ms so pending layout and painting finish before the
    // grab.
    QTest::qWait(300);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
