/*
 * Checks which keystroke the paste engine sends to a terminal and when it involves the primary
 * selection. Each test brings an application to the front, calls the engine, and compares the
 * recorded keys and the contents of the fake pasteboards.
 */
#include "PasteFixture.h"

namespace quillbox::test {
namespace {

/// The paste engine in front of terminals, whose keystrokes differ from Ctrl+V and Ctrl+C.
class TerminalKeystrokes : public PasteFixture
{
protected:
    // Joins the types of one item with "+" and separates items with a comma. A failed read and an
    // empty selection both give an empty string.
    QString primaryContents()
    {
        const QList<PasteboardItem> items =
            pasteboards.primarySelection()->readItems().value_or(QList<PasteboardItem>());
        QStringList types;
        for (const PasteboardItem &item : items)
            types.append(item.types().join(u'+'));
        return types.join(u',');
    }

    const ApplicationInfo xterm {QStringLiteral("XTerm"), QStringLiteral("XTerm"), {}, 21, QStringLiteral("xterm")};
    const ApplicationInfo konsole {
        QStringLiteral("konsole"), QStringLiteral("Konsole"), {}, 22, QStringLiteral("konsole")};
};

TEST_F(TerminalKeystrokes, APasteReachesThePrimarySelectionOnlyForTerminalsThatReadIt)
{
    workspace.bringToFront(xterm);
    ClipboardEntry rich = richRecord(QStringLiteral("ls -l"));
    engine->pasteItem(rich);
    EXPECT_EQ(primaryContents(), QString(PasteboardTypes::Html) + u'+' + PasteboardTypes::PlainText);
    engine->pasteString(QStringLiteral("pwd"));
    EXPECT_EQ(primaryContents(), QString(PasteboardTypes::PlainText));
    const QString shiftInsert = QStringLiteral("key %1 %2").arg(KeyCodes::Insert).arg(ModifierFlags::Shift);
    EXPECT_EQ(keys.received, QStringList({shiftInsert, shiftInsert}));

    // Clears what the pastes into XTerm left, so that the empty selection expected below really
    // means Konsole's paste wrote nothing there.
    pasteboards.primarySelection()->writeItems({});
    keys.received.clear();
    workspace.bringToFront(konsole);
    engine->pasteString(QStringLiteral("pwd"));
    EXPECT_EQ(primaryContents(), QString());
    EXPECT_EQ(keys.received,
        QStringList({QStringLiteral("key %1 %2").arg(KeyCodes::V).arg(ModifierFlags::Command | ModifierFlags::Shift)}));
}

TEST_F(TerminalKeystrokes, CopyingInXtermTakesItsSelectionRatherThanInterruptingIt)
{
    workspace.bringToFront(xterm);
    // The count is compared and not the contents, so even rewriting the same contents would be
    // noticed.
    const qint64 before = pasteboards.general().changeCount();
    engine->copyClipboard();
    EXPECT_EQ(pasteboards.general().changeCount(), before) << "nothing selected, nothing copied";

    // Now the selection holds text, and copying moves it to the general pasteboard without sending
    // a key.
    pasteboards.primarySelection()->writeItems({PasteboardItem {{QString(PasteboardTypes::PlainText), "make all"}}});
    engine->copyClipboard();
    EXPECT_EQ(pasteboardContents(), QStringLiteral("make all"));
    EXPECT_TRUE(keys.received.isEmpty()) << "Ctrl+C would have interrupted the program in the terminal";
}

} // namespace
} // namespace quillbox::test
