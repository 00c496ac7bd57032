/*
 * Takes clipboards out to files and back in, checking what survives the trip and what is refused.
 * Records come from copy(), which runs a simulated copy through capture; readBack() then makes the
 * record self-contained, turns it into file bytes and parses those again. What was read becomes a
 * clipboard of the current set only through ClipboardImport::insert(). Files built by hand, good
 * and bad, go through readFile() or readData() instead.
 */
#include "PasteFixture.h"
#include "RecordFixtures.h"
#include "core/transfer/ClipboardExport.h"
#include "core/transfer/ClipboardImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillbox::test {
namespace {

namespace Types = PasteboardTypes;

class ClipboardTransferTest : public PasteFixture
{
public:
    /// Copies \a items in another application and lets capture take them.
    void copy(const QList<PasteboardItem> &items)
    {
        // Only puts the items on the simulated pasteboard. The check on the next line makes the
        // record, so it is there when this method returns.
        pasteboards.general().simulateCopy(items);
        capture->actuallyCheckClipboard();
    }
    ClipboardImport::Read readBack(const ClipboardEntry &record, ExportFormat format)
    {
        // A saved record may keep its items and preview in files, so it is first turned into one
        // that holds them itself.
        const std::optional<ClipboardEntry> exported = ClipboardExport::exportedRecord(record, store.files);
        EXPECT_TRUE(exported);
        const std::optional<QByteArray> data = ClipboardExport::fileData(*exported, format);
        EXPECT_TRUE(data);
        // A failed export is read as empty data, with the failure already reported above.
        return ClipboardImport::readData(data.value_or(QByteArray()), format, *capture);
    }
    QString writeFile(const QString &name, const QByteArray &data)
    {
        QString path = folder.filePath(name);
        QFile file(path);
        // ASSERT macros return without a value and can't be used in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope on return, so the data is written out
        // before a caller opens the path.
        file.write(data);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(ClipboardTransferTest, SavedImageClipboardTravelsWholeToAnotherSet)
{
    const QByteArray png = imageData(900, 300);
    copy({PasteboardItem {{QString(Types::Png), png}}});
    store.saveNow();
    // A copy, so it still describes Main's record after another set is made current below.
    const ClipboardEntry saved = clipboards().first();
    // The writer took the items into a file and the preview is a file too.
    ASSERT_FALSE(saved.items());
    ASSERT_TRUE(saved.itemsPath());
    ASSERT_FALSE(saved.toolTipImagePath().value_or(QString()).isEmpty());
    // Read while Main is current, because the lookup works on the current set's folder.
    const QByteArray preview =
        store.files.unarchive(*store.files.fileInCurrentSet(*saved.toolTipImagePath()))->toByteArray();

    // Both paths are gone from the exported record and their contents are inside it, so it no
    // longer depends on the store's files.
    const std::optional<ClipboardEntry> exported = ClipboardExport::exportedRecord(saved, store.files);
    ASSERT_TRUE(exported);
    EXPECT_FALSE(exported->itemsPath());
    EXPECT_FALSE(exported->toolTipImagePath());
    EXPECT_EQ(exported->toolTipImage(), preview);
    ASSERT_TRUE(exported->items());
    EXPECT_EQ(exported->items()->asTypeMap().first().data(Types::Png), png);

    // Read back in another set, the clipboard pastes the same items and has
    // a preview file of its own there.
    ClipboardImport::Read read = readBack(saved, ExportFormat::Clipboard);
    // Has to be taken before the switch; afterwards the same call gives the folder of Work.
    const QString mainFolder = store.manager->gCurrentClipboardSetPath();
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Work"), false);
    // Exported while another set is current (found by the search), its items
    // and preview are read from its own set's folder.
    const std::optional<ClipboardEntry> fromElsewhere = ClipboardExport::exportedRecord(saved, store.files, mainFolder);
    ASSERT_TRUE(fromElsewhere);
    EXPECT_EQ(fromElsewhere->toolTipImage(), preview);
    ASSERT_TRUE(fromElsewhere->items());
    EXPECT_EQ(fromElsewhere->items()->asTypeMap().first().data(Types::Png), png);
    EXPECT_FALSE(ClipboardExport::exportedRecord(saved, store.files)); // not in the current set's folder
    ASSERT_TRUE(ClipboardImport::insert(std::move(read), *store.manager, true));
    ASSERT_EQ(clipboards().size(), 1);
    ClipboardEntry imported = clipboards().first();
    EXPECT_EQ(imported.displayItem(), saved.displayItem());
    EXPECT_EQ(imported.matchType(), saved.matchType());
    // The imported record may already have its items in a file, so they are loaded before items()
    // is dereferenced.
    ASSERT_TRUE(store.files.getItemsFromPathIfNeeded(imported));
    EXPECT_EQ(imported.items()->asTypeMap().first().data(Types::Png), png);
    const std::optional<QString> previewFile = store.files.fileInCurrentSet(*imported.toolTipImagePath());
    ASSERT_TRUE(previewFile);
    // The preview was written anew in the folder of Work and does not point back to Main's.
    EXPECT_TRUE(previewFile->startsWith(store.manager->gCurrentClipboardSetPath()));
    EXPECT_EQ(store.files.unarchive(*previewFile)->toByteArray(), preview);
}

TEST_F(ClipboardTransferTest, ImportWithoutPreviewGetsAnEmptyPreviewPathAndTrimsAFullSet)
{
    // The set already holds its three records, so the import at the front pushes out the last one,
    // "a".
    store.preferences.saveCount = 3;
    setClipboards({textRecord(str("c")), textRecord(str("b")), textRecord(str("a"))});
    ClipboardEntry label = textRecord(str("note"));
    label.setLabel(str("shopping"));
    ASSERT_TRUE(ClipboardImport::insert(readBack(label, ExportFormat::Clipboard), *store.manager, true));
    EXPECT_EQ(texts(clipboards()), QStringList({str("note"), str("c"), str("b")}));
    // The optional holds an empty path here; a record with no path at all would not compare equal.
    EXPECT_EQ(clipboards().first().toolTipImagePath(), QString());
    EXPECT_EQ(clipboards().first().label(), str("shopping"));
    // Nothing asked for a save in between, so insert() itself must have arranged for it.
    store.manager->waitForSaves();
    EXPECT_EQ(texts(store.manager->savedClipboardsForName(str("Main"))), texts(clipboards()));
}

// A file from elsewhere names no file of this store, selects nothing here
// and brings no automatic-deletion identity with it.
TEST_F(ClipboardTransferTest, ExportFileNeverReachesIntoTheStore)
{
    copy({PasteboardItem {{QString(Types::PlainText), QByteArray("victim")}}});
    store.saveNow();
    // A real items file of this store, so following the path would find another clipboard's
    // content.
    const QString victimItems = *clipboards().first().itemsPath();

    ClipboardEntry hostile = everyKeyRecord();
    hostile.setItemsPath(victimItems);
    hostile.setToolTipImage(QByteArrayLiteral("not a picture"));
    // The inner toCbor() builds the record's CBOR value and the outer one encodes it to bytes.
    // Going round the exporter keeps the path in the data, which the exporter would have taken
    // out.
    ClipboardImport::Read read =
        ClipboardImport::readData(hostile.toCbor().toCbor(), ExportFormat::Clipboard, *capture);
    ASSERT_TRUE(read.record);
    EXPECT_FALSE(read.record->itemsPath());
    EXPECT_FALSE(read.record->toolTipImageData());
    // The preview bytes are no image, so they are dropped while the rest of the record is still
    // accepted.
    EXPECT_FALSE(read.preview);
    EXPECT_FALSE(read.record->isSelected());
    EXPECT_FALSE(read.record->hasID());
    // The items the file carries itself come through unchanged.
    EXPECT_EQ(read.record->items(), hostile.items());

    // Without items of its own it would paste another clipboard's: refused.
    ClipboardEntry pointer(str("pointer"));
    pointer.setItemsPath(victimItems);
    EXPECT_FALSE(ClipboardImport::readData(pointer.toCbor().toCbor(), ExportFormat::Clipboard, *capture).record);
}

// One ordinary format: what is copied, the format it is exported to, and how the result must be
// shown.
struct OrdinaryCase
{
    const char *name;
    ExportFormat format;
    PasteboardItem item;
    QLatin1StringView type; ///< whose bytes the file holds
    int shownAs; ///< 0 text, 1 formatted, 2 picture
};

TEST_F(ClipboardTransferTest, OrdinaryFilesHoldTheFormsBytesAndReadBackAsACopyWould)
{
    const QByteArray html = "<p>Hello <b>bold</b> world</p>";
    const QByteArray rtf = "{\\rtf1\\ansi Hello {\\b bold} world}";
    const QByteArray png = imageData(40, 20);
    // The HTML and RTF items also carry plain text, so the export has to pick the right one of two
    // forms.
    const OrdinaryCase cases[] = {
        {"text", ExportFormat::Text, PasteboardItem {{QString(Types::PlainText), str("Grüße\n").toUtf8()}},
            Types::PlainText, 0},
        {"html", ExportFormat::Html,
            PasteboardItem {{QString(Types::Html), html}, {QString(Types::PlainText), QByteArray("Hello bold world")}},
            Types::Html, 1},
        {"rtf", ExportFormat::Rtf,
            PasteboardItem {{QString(Types::Rtf), rtf}, {QString(Types::PlainText), QByteArray("Hello bold world")}},
            Types::Rtf, 1},
        {"png", ExportFormat::Png, PasteboardItem {{QString(Types::Png), png}}, Types::Png, 2},
    };
    for (const OrdinaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list, so the single record found below comes from this case's copy.
        setClipboards({});
        copy({c.item});
        ASSERT_EQ(clipboards().size(), 1);
        const ClipboardEntry record = clipboards().first();
        EXPECT_TRUE(ExportFormats::available(record).contains(c.format));
        const std::optional<ClipboardEntry> exported = ClipboardExport::exportedRecord(record, store.files);
        // The file holds the copied bytes exactly, with no conversion or wrapping around them.
        EXPECT_EQ(ClipboardExport::fileData(*exported, c.format), c.item.data(c.type));

        const ClipboardImport::Read read = readBack(record, c.format);
        ASSERT_TRUE(read.record) << read.problem.toStdString();
        // shownAs is the index of the alternative the display item holds, so the table's numbers
        // follow the order of that variant.
        EXPECT_EQ(read.record->displayItem().index(), static_cast<size_t>(c.shownAs));
        EXPECT_EQ(read.record->displayText(), record.displayText());
        // Only the picture case, index 2, brings a preview.
        EXPECT_EQ(read.preview.has_value(), c.shownAs == 2);
    }
    // A picture that came as TIFF is written as PNG.
    setClipboards({});
    // No PNG form is on the pasteboard here, so the export has to convert, and the result is
    // recognised by the PNG signature.
    copy({PasteboardItem {{QString(Types::Tiff), imageData(30, 30, "tiff")}}});
    const std::optional<QByteArray> converted = ClipboardExport::fileData(
        *ClipboardExport::exportedRecord(clipboards().first(), store.files), ExportFormat::Png);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted->startsWith("\x89PNG"));
}

TEST_F(ClipboardTransferTest, FilesThatAreNotWhatTheirNameSaysAreRefused)
{
    const QString fifo = folder.filePath(str("pipe.txt"));
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that just
    // opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = writeFile(str("huge.txt"), {});
    // One byte over the limit, reached by resizing, so no large content has to be written.
    ASSERT_TRUE(QFile::resize(huge, ClipboardImport::kMaxFileSize + 1));
    // The content often contradicts the extension: the byte E9 at the end of c.txt starts a UTF-8
    // sequence that never finishes. The explicit length 3 for "a\0b" keeps the bytes after the
    // NUL, which a plain C string would lose.
    const struct
    {
        const char *name;
        QString path;
    } cases[] = {
        {"text named PNG", writeFile(str("a.png"), "hello")},
        {"PNG signature, broken picture", writeFile(str("b.png"), QByteArray("\x89PNG\r\n\x1a\n garbage"))},
        {"not UTF-8", writeFile(str("c.txt"), QByteArray("caf\xe9"))},
        {"NUL in text", writeFile(str("d.txt"), QByteArray("a\0b", 3))},
        {"no RTF header", writeFile(str("e.rtf"), "plain words")},
        {"not CBOR", writeFile(str("f.qbe"), "plain words")},
        {"CBOR that is no record", writeFile(str("g.qbe"), QCborValue(42).toCbor())},
        {"unknown kind", writeFile(str("h.exe"), "MZ")},
        {"missing", folder.filePath(str("missing.txt"))},
        {"a pipe", fifo},
        {"too large", huge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardImport::Read read = ClipboardImport::readFile(c.path, *capture);
        EXPECT_FALSE(read.record);
        // A refusal must come with a message, so the user can be told why nothing was imported.
        EXPECT_FALSE(read.problem.isEmpty());
    }
    // A link the user made to a good file is followed.
    const QString target = writeFile(str("real.txt"), "linked words");
    const QString link = folder.filePath(str("link.txt"));
    // Unlike a link in place of a preview inside the store, this one is the path handed to the
    // import itself.
    ASSERT_TRUE(QFile::link(target, link));
    const ClipboardImport::Read linked = ClipboardImport::readFile(link, *capture);
    ASSERT_TRUE(linked.record);
    EXPECT_EQ(linked.record->displayText(), str("linked words"));
}

} // namespace
} // namespace quillbox::test
