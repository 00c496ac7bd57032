// Renders the sets editor and the application rules table with sample sets
// and rules, for the screenshots in docs/. Usage: sets_screenshot <output folder> [scale]
#include "core/preferences/ApplicationBundle.h"
#include "ui/lists/ListTable.h"
#include "ui/lists/ListTableModel.h"
#include "ui/rules/ApplicationRulesTable.h"
#include "ui/sets/SetsEditorWindow.h"

#include <QApplication>
#include <QCborMap>
#include <QDir>
#include <QTableView>

#include <cstdio>

using namespace quillbox;

namespace {

// Shows the widget, handles the pending events once so it is laid out, and writes its picture to
// the path. Returns false if the image cannot be written, which main turns into the exit code.
bool save(QWidget &widget, const QString &path)
{
    widget.show();
    QApplication::processEvents();
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

ClipboardSet set(const QString &name, int autoDelete, bool locked, const QString &search = {})
{
    // From here on the local variable hides the function of the same name.
    ClipboardSet set = ClipboardSet::named(name);
    set.autoDeleteOption = autoDelete;
    set.setLocked = locked;
    set.searchField = search;
    return set;
}

// Builds one rule in the map form that the rules table edits. The window class is stored as a path
// made by windowClassPath, and ignore, paste and set are stored as plain numbers.
QCborMap rule(const QString &windowClass, int ignore, int paste, int setIndex, const QString &setName = {})
{
    QCborMap entry {{QStringLiteral("appIcon"), QStringLiteral("appIcon")},
        {QStringLiteral("appPath"), ApplicationBundle::windowClassPath(windowClass)},
        {QStringLiteral("ignore"), ignore}, {QStringLiteral("paste"), paste}, {QStringLiteral("set"), setIndex}};
    // A rule without a set name lacks the key altogether instead of holding an empty string.
    if (!setName.isEmpty())
        entry.insert(QStringLiteral("setName"), setName);
    return entry;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: sets_screenshot <output folder> [scale]\n", stderr);
        return 2;
    }
    // The folder must already exist, as saving an image does not create it.
    const QDir out(QString::fromLocal8Bit(argv[1]));

    SetsEditorWindow editor;
    editor.edit({set(QStringLiteral("Main"), 0, false), set(QStringLiteral("Work"), 0, true),
        set(QStringLiteral("Passwords"), 1, false), set(QStringLiteral("Recipes"), 0, false, QStringLiteral("soup")),
        set(QStringLiteral("Scratch"), 6, false)});
    // Rows count from zero, so this selects "Passwords" for the duplication, which works on the
    // selected rows.
    editor.table()->model()->setSelectedRows({2});
    editor.delegate().duplicateSelected(*editor.table()->model());
    editor.table()->model()->setSelectedRows({3});
    editor.table()->model()->setCellValue(0, 0, QStringLiteral("Primary")); // refused: shows the error line
    // Comes after the last change to the rows, so the widths suit the final content.
    editor.table()->fitColumns();

    // A rule's set number is an index into this list, and 0 means no particular set. The rule for
    // "Code" has 2, which is "Work", the same name it carries in setName.
    const QStringList sets {
        QStringLiteral("Not Specified"), QStringLiteral("Main"), QStringLiteral("Work"), QStringLiteral("Passwords")};
    ApplicationRulesTable rules;
    rules.edit(
        {rule(QStringLiteral("KeePassXC"), 2, 0, 0), rule(QStringLiteral("Code"), 0, 2, 2, QStringLiteral("Work")),
            rule(QStringLiteral("firefox"), 3, 1, 0), rule(QStringLiteral("Gimp"), 1, 0, 0)},
        sets);
    // The grab uses the widget's current size, so this decides the size of the picture.
    rules.resize(680, 260);

    // If the first picture fails, the second is not attempted and the exit code is 1.
    return save(editor, out.filePath(QStringLiteral("sets-editor.png"))) &&
            save(rules, out.filePath(QStringLiteral("application-rules.png")))
        ? 0
        : 1;
}
