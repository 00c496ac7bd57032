// Writes clipboards into an existing store under $HOME as fast as it can,
// until it is killed. After each save has finished it appends the record's
// text to a journal file and syncs it, so the journal lists exactly the
// clipboards whose save completed. StoreTortureTest kills it at random moments
// and checks that the store still holds what the journal promises.
//
// Usage: store_torture_client JOURNAL FIRST_NUMBER SAVE_COUNT
// Prints "open" once the store is open; exits 1 if it cannot open the store.

#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/PasteboardTypes.h"
#include "platform/Paths.h"
#include "platform/SystemClock.h"
#include "platform/fake/FakeSystemLog.h"

#include <QBuffer>
#include <QCborValue>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <unistd.h>

#include <cstdio>

using namespace quillbox;

namespace {

QByteArray pngOf(int number)
{
    QImage image(48, 32, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb(static_cast<QRgb>(static_cast<quint32>(number) * 2654435761u)));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Text records carry their name as text; image records as label, with a
// preview file beside the items, as capture makes them.
ClipboardEntry recordNumbered(int number, StoreFiles &files, const QString &folder)
{
    const QString name = QStringLiteral("record %1").arg(number);
    if (number % 5 != 0) {
        ClipboardEntry entry {name};
        PasteboardItem item;
        item.setData(PasteboardTypes::PlainText, name.toUtf8());
        entry.setItems(ClipboardItems(QList<ClipboardItem> {item}));
        entry.setToolTipImagePath(QString());
        return entry;
    }
    const QByteArray png = pngOf(number);
    ClipboardEntry entry {png};
    entry.setLabel(name);
    PasteboardItem item;
    item.setData(PasteboardTypes::Png, png);
    item.setData(PasteboardTypes::PlainText, name.toUtf8());
    entry.setItems(ClipboardItems(QList<ClipboardItem> {item, item}));
    const std::optional<QString> preview = StoreFiles::randomPathinDir(folder);
    if (preview && files.archive(QCborValue(png), *preview))
        entry.setToolTipImagePath(*preview);
    else
        entry.setToolTipImagePath(QString());
    return entry;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    QFile journal(args.at(1));
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    int number = args.at(2).toInt();

    FakeSystemLog log;
    SystemClock clock;
    StoreFiles files;
    PreferenceValues preferences;
    preferences.saveClipboards = true;
    preferences.saveCount = args.at(3).toInt();
    ClipboardSetManager manager(Paths::fromEnvironment(), files, preferences, log, clock);
    if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
        return 1;
    std::fputs("open\n", stdout);
    std::fflush(stdout);

    for (;; ++number) {
        ClipboardEntry record = recordNumbered(number, files, manager.gCurrentClipboardSetPath());
        const QString name = record.hasLabel() ? record.label() : record.displayText();
        manager.clipboards().insert(manager.currentClipboardIndex(), std::move(record));
        manager.removeExtraClipboardFrom(manager.clipboards());
        manager.markClipboardsChanged();
        manager.saveCurrentClipboardSet();
        manager.waitForSaves();
        journal.write((name + QLatin1Char('\n')).toUtf8());
        journal.flush();
        ::fsync(journal.handle());
    }
}
