#pragma once

#include "StoreFixture.h"
#include "core/crypto/VXCrypt.h"
#include "core/files/PrivateFiles.h"
#include "platform/fake/FakeKeychain.h"

#include <QCborArray>
#include <QDirIterator>

namespace quillbox::test {

/// Low enough to keep the suites quick; each sealed file records its own count.
constexpr quint32 kCryptTestIterations = 1000;

/// What a store holds, set by set, as the user would see it: each record's
/// text, its items' plain text and its preview's bytes (empty: none).
using StoreContents = QMap<QString, QStringList>;

/// A small store of two sets with text records, every other one with a
/// preview file, the first locked, as capture leaves them.
inline void fillStore(StoreInstance &store)
{
    store.createAndOpen();
    store.addSet(QStringLiteral("Work"));
    int number = 0;
    for (const QString &set : {QStringLiteral("Main"), QStringLiteral("Work")}) {
        store.manager->ClipboardsSetsMakeCurrent(set, false);
        PrivateFiles::makeFolder(store.manager->gCurrentClipboardSetPath());
        for (int i = 0; i < 4; ++i, ++number) {
            ClipboardEntry record = textRecord(QStringLiteral("%1 record %2").arg(set).arg(number), i == 0);
            if (i % 2 == 1) {
                const std::optional<QString> preview =
                    StoreFiles::randomPathinDir(store.manager->gCurrentClipboardSetPath());
                const QByteArray picture = QByteArray("preview ") + QByteArray::number(number);
                EXPECT_TRUE(preview && store.files.archive(QCborValue(picture), *preview));
                record.setToolTipImagePath(preview.value_or(QString()));
            }
            store.manager->clipboards().insert(store.manager->currentClipboardIndex(), record);
            store.manager->markClipboardsChanged();
        }
        store.saveNow();
    }
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);
    store.saveNow();
}

/// What the store in \a paths holds, opened with \a cipher (nullptr: plain);
/// std::nullopt when it does not open, or a record's files do not.
inline std::optional<StoreContents> readStore(const Paths &paths, const DataCipher *cipher)
{
    StoreInstance reader {paths};
    reader.files.setCipher(cipher);
    if (reader.manager->openStore() != ClipboardSetManager::OpenResult::Opened)
        return std::nullopt;
    StoreContents contents;
    for (const ClipboardSet &set : reader.manager->gClipboardSets()) {
        reader.manager->ClipboardsSetsMakeCurrent(set.name, false);
        // A metadata file that does not open reads as an empty set: not good enough.
        const QString metadata = reader.manager->filePathForClipboardSet(set.name) + QStringLiteral("/metadata");
        if (!reader.files.unarchive(metadata))
            return std::nullopt;
        QStringList records;
        for (ClipboardEntry &record : reader.manager->clipboards()) {
            if (!reader.files.getItemsFromPathIfNeeded(record) || !record.items())
                return std::nullopt;
            QString line = record.displayText() + QStringLiteral(" | ") +
                QString::fromUtf8(record.items()->items().value(0).data(QStringLiteral("public.utf8-plain-text")));
            if (record.toolTipImagePath() && !record.toolTipImagePath()->isEmpty()) {
                const std::optional<QString> path = reader.files.fileInCurrentSet(*record.toolTipImagePath());
                const std::optional<QCborValue> preview =
                    path ? reader.files.unarchive(*path, StoreFiles::kMaxPreviewSize) : std::nullopt;
                if (!preview)
                    return std::nullopt;
                line += QStringLiteral(" | ") + QString::fromUtf8(preview->toByteArray());
            }
            records.append(line);
        }
        contents.insert(set.name, records);
    }
    return contents;
}

/// A cipher whose keys are both \a password.
struct TestCipher
{
    explicit TestCipher(const QString &password)
        : crypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain, kCryptTestIterations)
    {
        crypt.setKeyFrom(password, true);
        crypt.setKeyFrom(password, false);
    }
    FakeKeychain keychain;
    VXCrypt crypt;
};

/// Every file below \a root, relative, sorted.
inline QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace quillbox::test
