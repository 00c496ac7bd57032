// Writes of one set that overlap each other and the capture, with the writer
// held at a known point so that every interleaving is the one asked for.
#include "StoreFixture.h"
#include "TestImages.h"
#include "core/capture/ClipboardCapture.h"
#include "core/capture/IgnoredClipboardLog.h"
#include "core/crypto/DataCipher.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/ContentRecognizer.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace quillbox::test {
namespace {

/// Seals by a mark in front of the bytes, and stops every call from a thread
/// other than the test's until let go: the store's writer waits at its first
/// file while the main thread goes on.
class HeldWriterCipher final : public DataCipher
{
public:
    std::optional<QByteArray> encrypt(const QByteArray &plaintext) const override
    {
        if (QThread::currentThread() != m_testThread) {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return m_letGo; });
        }
        return kMark + plaintext;
    }
    std::optional<QByteArray> decrypt(const QByteArray &sealed) const override
    {
        if (!sealed.startsWith(kMark))
            return std::nullopt;
        return sealed.mid(kMark.size());
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_released.notify_all();
    }

private:
    static inline const QByteArray kMark {"sealed:"};
    QThread *const m_testThread = QThread::currentThread();
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    bool m_letGo = false;
};

QByteArray png(int width, int height)
{
    return solidPng(width, height, Qt::darkGreen);
}

class OverlappingSavesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An encrypted store: the writer goes through the cipher for every file.
        ClipboardSetManager &manager = *store.manager;
        manager.doSaveClipboardsOn();
        ASSERT_TRUE(QFile::remove(manager.setsInfoPath()));
        QDir(manager.filePathForClipboardSet(QStringLiteral("Main"))).removeRecursively();
        store.files.setCipher(&cipher);
        store.files.setEncrypted(true);
        ASSERT_TRUE(store.files.archive(SetsInfo::fresh().toCbor(), manager.setsInfoPath()));
        ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
        workspace.bringToFront({QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, 1});
        capture = std::make_unique<ClipboardCapture>(
            pasteboard, workspace, manager, store.preferences, prefs, recognizer, log);
    }
    void TearDown() override
    {
        // A failed assertion must not leave the writer waiting for ever.
        cipher.letGo();
        store.manager->waitForSaves();
    }

    void copy(const QString &type, const QByteArray &data)
    {
        PasteboardItem item;
        item.setData(type, data);
        pasteboard.simulateCopy({item});
        capture->actuallyCheckClipboard();
    }
    void copyText(const QString &text) { copy(QString(PasteboardTypes::PlainText), text.toUtf8()); }

    /// The records of "Main" whose items or preview cannot be read back
    /// through \a instance.
    static QStringList unreadable(StoreInstance &instance, ClipboardList &records)
    {
        QStringList out;
        for (ClipboardEntry &record : records) {
            bool readable = instance.files.getItemsFromPathIfNeeded(record);
            if (record.toolTipImagePath() && !record.toolTipImagePath()->isEmpty()) {
                const std::optional<QString> path = instance.files.fileInCurrentSet(*record.toolTipImagePath());
                const std::optional<QCborValue> preview = path ? instance.files.unarchive(*path) : std::nullopt;
                readable = readable && preview && preview->isByteArray();
            }
            if (!readable)
                out.append(record.displayText().isEmpty() ? QStringLiteral("<picture>") : record.displayText());
        }
        return out;
    }

    TemporaryHome home;
    HeldWriterCipher cipher;
    StoreInstance store {home.paths()};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    VXPrefs prefs {home.paths()};
    ContentRecognizer recognizer;
    IgnoredClipboardLog log {home.paths().applicationSupport(), store.clock};
    std::unique_ptr<ClipboardCapture> capture;
};

// The first write waits at its first file. Meanwhile a second write of the
// same set is queued, whose list still has the first write's clipboard
// without an items file, and a picture is captured, whose preview file no
// queued list names. Neither may be taken for a leftover by either write.
TEST_F(OverlappingSavesTest, NoWriteRemovesAFileThatARecordNamesOrWillName)
{
    ClipboardSetManager &manager = *store.manager;
    copyText(QStringLiteral("first"));
    manager.saveCurrentClipboardSet();
    copyText(QStringLiteral("second"));
    manager.saveCurrentClipboardSet();
    copy(QString(PasteboardTypes::Png), png(900, 700));
    ASSERT_EQ(manager.clipboards().size(), 3);
    cipher.letGo();
    manager.waitForSaves();
    EXPECT_TRUE(unreadable(store, manager.clipboards()).isEmpty())
        << qPrintable(unreadable(store, manager.clipboards()).join(u','));

    // The names the running program holds are the ones the next write stores.
    copyText(QStringLiteral("third"));
    store.saveNow();
    StoreInstance reader {home.paths()};
    reader.files.setCipher(&cipher);
    ASSERT_EQ(reader.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    ClipboardList saved = reader.manager->clipboards();
    EXPECT_EQ(saved.size(), 4);
    EXPECT_TRUE(unreadable(reader, saved).isEmpty()) << qPrintable(unreadable(reader, saved).join(u','));
}

} // namespace
} // namespace quillbox::test
