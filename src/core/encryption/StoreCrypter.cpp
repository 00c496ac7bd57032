/*
 * Rewrites a whole store as sealed, plain or sealed with another password, without changing the
 * files in use until the new form is complete. decryptThenEncryptWith() picks the operation,
 * prepares the keys, clears leftovers and drives the journal, while encryptDecryptTempFolder()
 * fills the scratch folder from the store. Only when that folder is complete and flushed is
 * Swapping recorded and the two renames made. A failure before then drops the scratch folder and
 * leaves the store as it was. The key for opening must be set beforehand when the store is sealed;
 * the key for sealing is set here.
 */
#include "core/encryption/StoreCrypter.h"

#include "core/crypto/VXCrypt.h"
#include "core/encryption/EncryptionLog.h"
#include "core/encryption/StoreCryptJournal.h"
#include "core/files/PrivateFiles.h"
#include "core/store/StoreFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace quillbox {

namespace {

const QString kSetsInfo = QStringLiteral("setsInfo");

// The name is more than log text: the journal stores it, and recovery wipes the backup only when
// it reads exactly "encrypting". Changing that string here alone would leave plain text unwiped
// after an interrupted swap.
QString operationName(StoreCrypter::Operation operation)
{
    switch (operation) {
    case StoreCrypter::Operation::Encrypt:
        return QStringLiteral("encrypting");
    case StoreCrypter::Operation::Decrypt:
        return QStringLiteral("decrypting");
    case StoreCrypter::Operation::ChangePassword:
        break;
    }
    return QStringLiteral("re-keying");
}

// What the store's writer names its files: "setsInfo" in the root,
// "metadata" and six-character unique names in a set folder, each maybe sealed.
bool isStoreFile(const QString &relativePath)
{
    static const QRegularExpression inSet(QStringLiteral(R"(^[^/]+/(?:metadata|[A-Za-z0-9]{6})(?:\.kdx)?$)"));
    return relativePath == kSetsInfo || relativePath == kSetsInfo + StoreFiles::EncryptedSuffix ||
        inSet.match(relativePath).hasMatch();
}

// The temporary file of an atomic write that was cut short: in the old form,
// and the writer's own clean-up would remove it anyway.
bool isInterruptedWrite(const QString &relativePath)
{
    // Matches names such as "abc/.metadata.kdx.a1B2c3" or ".setsInfo.a1B2c3": a leading dot, the
    // final name, then six random-looking characters.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:[^/]+/)?\.(?:metadata|setsInfo|[A-Za-z0-9]{6})(?:\.kdx)?\.[A-Za-z0-9]{6}$)"));
    return pattern.match(relativePath).hasMatch();
}

bool isSealed(const QString &path)
{
    return path.endsWith(StoreFiles::EncryptedSuffix);
}

QString plainName(const QString &path)
{
    return isSealed(path) ? path.chopped(StoreFiles::EncryptedSuffix.size()) : path;
}

// Another name for the same bytes where the file system allows it, else a copy.
bool carryOver(const QString &from, const QString &to)
{
    // After a hard link both forms share the same bytes until the backup is removed, so a carried
    // file must not be modified in place through its new name.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A file of the new form. The folder is new and ours, so no atomic
// replacement is needed, and one flush of the file system covers every file
// before the swap.
bool writeNew(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // NewOnly makes an existing name an error, so two source files that map to the same new name
    // fail the operation instead of one replacing the other.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(data) == data.size() && file.flush();
}

bool copyLink(const QString &from, const QString &to)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t size =
        ::readlink(QFile::encodeName(from).constData(), target.data(), static_cast<size_t>(target.size()));
    // readlink() cuts a long target without an error, so a completely filled buffer counts as
    // failure: 4095 bytes are accepted, 4096 are not.
    if (size < 0 || size >= target.size())
        return false;
    // readlink() writes no terminating null; truncate() sets the length and the terminator that
    // symlink() relies on.
    target.truncate(size);
    return ::symlink(target.constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// VXCrypt cannot be copied, so this works on the caller's object, which must outlive it, and
// setting the sealing key here changes that object.
StoreCrypter::StoreCrypter(VXCrypt &crypt, QString storeRoot)
    : m_crypt(crypt)
    , m_storeRoot(std::move(storeRoot))
{ }

QString StoreCrypter::labelFor(Operation operation)
{
    // A password change also shows "Encrypting:", since its result is a sealed store.
    return operation == Operation::Decrypt ? QStringLiteral("Decrypting:") : QStringLiteral("Encrypting:");
}

void StoreCrypter::report(const std::function<void(int)> &to, int value) const
{
    // Calling an empty std::function throws, so callbacks that were not set are skipped.
    if (to)
        to(value);
}

bool StoreCrypter::decryptThenEncryptWith(bool decrypt, const QString &newPassword)
{
    m_failedFiles.clear();
    // With decrypt false the operation is Encrypt whatever the password; with decrypt true an
    // empty password means Decrypt and any other means ChangePassword.
    const Operation operation = !decrypt ? Operation::Encrypt
        : newPassword.isEmpty()          ? Operation::Decrypt
                                         : Operation::ChangePassword;
    if (operation == Operation::Encrypt && newPassword.isEmpty())
        return false;
    if (decrypt && !m_crypt.hasDecryptKey()) {
        qCWarning(lcEncryption) << "no password to open the store with";
        return false;
    }
    // Only the sealing key is replaced. The opening key keeps the old password, which a password
    // change needs to read the existing files.
    if (!newPassword.isEmpty() && !m_crypt.setKeyFrom(newPassword, true))
        return false;

    const StoreCryptJournal journal(m_storeRoot);
    const QString folder = journal.folder();
    const QString scratch = journal.scratchFolder();
    const QString backup = journal.backupFolder();
    // An earlier operation is settled before anything is cleared, because its scratch or backup
    // folder may hold the only complete copy under way.
    if (journal.read() && journal.recover() == StoreCryptJournal::Recovery::Failed)
        return false;
    if (!QFileInfo(folder).isDir()) {
        qCWarning(lcEncryption) << "Quillbox crypto error:"
                                << "no store in" << folder;
        return false;
    }
    // Leftovers must go before the journal is written: a filled backup folder would make the first
    // rename fail, and recovery refuses to choose when store, scratch and backup all exist.
    if (!StoreCryptJournal::removeFolder(scratch) || !StoreCryptJournal::removeFolder(backup))
        return false;
    const QString name = operationName(operation);
    if (!journal.write(StoreCryptJournal::Phase::Building, name)) {
        qCWarning(lcEncryption) << "Quillbox crypto error:"
                                << "cannot write" << journal.path();
        return false;
    }
    // Used only while the store stands under its own name. The scratch folder is removed before
    // the journal, so an interruption in between still leaves a record to recover from. It returns
    // false so that callers can return its result directly.
    const auto abandon = [&] {
        StoreCryptJournal::removeFolder(scratch);
        journal.remove();
        return false;
    };
    if (!encryptDecryptTempFolder(folder, scratch, operation))
        return abandon();
    // From here on the new form is whole: a process killed later finishes the swap.
    if (!journal.write(StoreCryptJournal::Phase::Swapping, name))
        return abandon();
    if (::rename(QFile::encodeName(folder).constData(), QFile::encodeName(backup).constData()) != 0) {
        qCWarning(lcEncryption) << "Quillbox crypto error:" << qt_error_string(errno);
        return abandon();
    }
    // Between the two renames no folder has the store's name. If this one fails the old form is
    // moved back; if that fails too, the journal has to stay, as it is what leads recovery to the
    // scratch folder.
    if (::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(folder).constData()) != 0) {
        qCWarning(lcEncryption) << "Quillbox crypto error:" << qt_error_string(errno);
        if (::rename(QFile::encodeName(backup).constData(), QFile::encodeName(folder).constData()) != 0)
            return false; // the journal finishes it at the next start
        return abandon();
    }
    StoreCryptJournal::syncFolder(QFileInfo(folder).absolutePath());
    // The old form of an encrypted store is its plain text: wiped, not only unlinked.
    StoreCryptJournal::removeFolder(backup, operation == Operation::Encrypt);
    // Removed after the backup: if the process is killed during the wipe, the next recovery finds
    // the store and its backup, and completes the removal.
    journal.remove();
    qCInfo(lcEncryption) << name << "the store in" << folder << "succeeded";
    return true;
}

// Builds the new form of source in target, and returns true only when every entry was written and
// flushed. After a failure target is left partly filled for the caller to remove.
bool StoreCrypter::encryptDecryptTempFolder(const QString &source, const QString &target, Operation operation)
{
    const bool encrypting = operation == Operation::Encrypt;
    const QDir sourceDir(source);
    QStringList folders;
    QStringList links;
    QStringList files;
    QDirIterator it(
        source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = sourceDir.relativeFilePath(it.next());
        const QFileInfo info = it.fileInfo();
        // Links are sorted out first because isDir() and isFile() follow them; a link to a folder
        // would otherwise become a real folder.
        if (info.isSymLink())
            links.append(relative);
        else if (info.isDir())
            folders.append(relative);
        else if (info.isFile() && !isInterruptedWrite(relative))
            files.append(relative);
        else if (!info.isFile())
            qCWarning(lcEncryption) << "leaving out" << info.filePath() << ": not a file, a folder or a link";
    }
    // The sets information first: a wrong password fails before any work.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        // The pair's first half is false for the sets information, sealed or not, and false sorts
        // before true; the rest follow by path.
        return std::pair(plainName(a) != kSetsInfo, a) < std::pair(plainName(b) != kSetsInfo, b);
    });
    // Lets the loop below ask whether a placeholder has a sealed partner without touching the disk
    // again.
    const QSet<QString> present(files.cbegin(), files.cend());

    if (!PrivateFiles::makeFolder(target, PrivateFiles::Folder::NoLink))
        return false;
    folders.sort(); // a folder before what it holds
    folders.prepend(QString());
    for (const QString &relative : std::as_const(folders)) {
        if (!relative.isEmpty() && !PrivateFiles::makeFolder(target + QLatin1Char('/') + relative))
            return false;
    }
    for (const QString &relative : std::as_const(links)) {
        // The target text is copied unchanged, so a relative link works again once the new folder
        // has taken the old one's name.
        if (!copyLink(source + QLatin1Char('/') + relative, target + QLatin1Char('/') + relative)) {
            qCWarning(lcEncryption) << "Quillbox crypto error:"
                                    << "cannot copy the link" << relative;
            return false;
        }
    }

    if (m_progress.setLabel)
        m_progress.setLabel(labelFor(operation));
    // The maximum counts carried files and skipped placeholders too, as each advances the value by
    // one.
    report(m_progress.setMaxValue, int(files.size()));
    bool ok = true;
    int done = 0;
    for (const QString &relative : std::as_const(files)) {
        const QString from = source + QLatin1Char('/') + relative;
        const QString to = target + QLatin1Char('/') + relative;
        const bool sealed = isSealed(relative);
        // Files the store's writer would not have named are kept as they are in every operation,
        // so encrypting does not seal them.
        if (!isStoreFile(relative)) {
            ok = carryOver(from, to);
        } else if (encrypting && sealed) {
            qCWarning(lcEncryption) << "a sealed file in a plain store:" << relative;
            // Sealing it again would wrap it twice, and one decryption would not bring its content
            // back.
            ok = false;
        } else if (!encrypting && !sealed) {
            // Placeholders stay beside the files sealed again; decrypting, a
            // placeholder gives way to its sealed file, opened.
            ok = (operation == Operation::Decrypt && present.contains(relative + StoreFiles::EncryptedSuffix)) ||
                carryOver(from, to);
        } else {
            // The sealed form is longer than its content by the header, salt, nonce and tag, hence
            // the margin on top of the content's limit.
            const qint64 limit =
                (plainName(relative) == kSetsInfo ? StoreFiles::kMaxSetsInfoSize : StoreFiles::kMaxFileSize) +
                StoreFiles::kSealingMargin;
            const FileRead read = PrivateFiles::read(from, limit, PrivateFiles::Folder::NoLink);
            std::optional<QByteArray> data;
            if (read.ok()) {
                data = read.data;
                // Encrypting only seals, decrypting only opens, and a password change does both in
                // memory, so no plain text is written to the scratch folder. A failed decryption
                // leaves data empty, which skips the sealing and fails the file.
                if (sealed)
                    data = m_crypt.decrypt(*data);
                if (data && operation != Operation::Decrypt)
                    data = m_crypt.encrypt(*data);
            }
            // Decrypting drops the suffix, a password change keeps the name, and encrypting adds
            // the suffix: "abc/Qw12er" becomes "abc/Qw12er.kdx".
            const QString written = operation == Operation::Decrypt ? plainName(to)
                : sealed                                            ? to
                                                                    : to + StoreFiles::EncryptedSuffix;
            ok = data && writeNew(written, *data);
            // The writer keeps an empty file beside each sealed one of a set
            // folder, so that no new file takes its unique name.
            if (ok && encrypting && relative.contains(QLatin1Char('/')) &&
                !relative.endsWith(QLatin1String("/metadata")))
                ok = writeNew(to, QByteArray());
        }
        // The first failure ends the run, so the list of failed files receives at most one path; a
        // failure with folders or links adds none.
        if (!ok) {
            m_failedFiles.append(from);
            qCWarning(lcEncryption).noquote()
                << QStringLiteral("Quillbox failed %1 path %2").arg(operationName(operation), from);
            break;
        }
        report(m_progress.setValue, ++done);
    }
    // The flush has to succeed before the caller may record Swapping, because from then on
    // recovery treats this folder as whole.
    ok = ok && StoreCryptJournal::syncTree(target);
    // The label is cleared after a failed file as well, so the progress display does not stay up.
    if (m_progress.setLabel)
        m_progress.setLabel(QString());
    return ok;
}

} // namespace quillbox
