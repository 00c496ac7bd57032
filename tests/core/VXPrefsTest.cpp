/*
 * Checks how the preferences store starts, converts values and writes itself back, in a temporary
 * home. A test puts bytes, a link or a pipe where the file belongs and then builds a VXPrefs,
 * which loads it during construction. Input that cannot be accepted is moved to a ".corrupt" name,
 * and the store starts over with a marker that says so. Changes stay in memory until synchronize()
 * writes them, so the tests on saved data call it first and then look at the disk or build a
 * second store.
 */
#include "core/preferences/VXPrefs.h"

#include "PipeWriter.h"
#include "TemporaryHome.h"
#include "core/preferences/PreferenceKeys.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillbox {
namespace {

namespace K = PreferenceKeys;
using test::TemporaryHome;

class VXPrefsTest : public ::testing::Test
{
protected:
    // Asks the same Paths object that the store is given, so the tests and VXPrefs agree on the
    // location.
    [[nodiscard]] QString prefsFile() const
    {
        return home.paths().preferencesFile(QStringLiteral("org.quillbox.Quillbox"));
    }

    // Has to return void because the ASSERT macros return from the function they stand in. A
    // failure here is recorded, but the calling test carries on.
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(prefsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    [[nodiscard]] QByteArray readFile(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file as a previous run would have left it, converted already.
    [[nodiscard]] QByteArray validFile() const
    {
        // The conversion marker tells the store not to ask for the old settings again. The count
        // of 42 serves the tests as a sign of whether this file was really read.
        QCborMap map;
        map.insert(K::convertedFromPlist, true);
        map.insert(K::saveCount, 42);
        map.insert(K::gridFrame, QStringLiteral("{{10, 20}, {300, 200}}"));
        map.insert(K::shortcuts, QCborArray {0x41000, 0, 0x100100});
        return QCborValue(map).toCbor();
    }

    TemporaryHome home;
};

TEST_F(VXPrefsTest, FirstStartHoldsOnlyTheImportMarkerAndWritesNothing)
{
    VXPrefs prefs(home.paths());
    EXPECT_EQ(prefs.prefsPath(), home.path() + QStringLiteral("/.config/org.quillbox.Quillbox.prefs"));
    // The marker is itself an entry, so a fresh store is not empty.
    EXPECT_FALSE(prefs.empty());
    EXPECT_EQ(prefs.dictionary().size(), 1);
    EXPECT_TRUE(prefs.boolForKey(K::convertedFromPlist));
    // The marker exists in memory only; construction alone does not create the file.
    EXPECT_FALSE(QFileInfo::exists(prefs.prefsPath()));
}

TEST_F(VXPrefsTest, OneTimeImport)
{
    struct Case
    {
        const char *name;
        QByteArray file; // empty: no file
        bool expectImportConsulted;
        bool expectReconstructed;
    };
    // The import is asked for whenever no usable file exists, so damaged bytes bring it back
    // although the store had run before. Only that last case also sets the reconstruction marker.
    const Case cases[] = {
        {"no file", {}, true, false},
        {"converted file", validFile(), false, false},
        {"random bytes", QByteArray("\xff\x13garbage\x00\x01", 12), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(prefsFile());
        if (!c.file.isEmpty())
            writeFile(c.file);
        // Declared inside the loop, so each case counts its own calls and 1 means exactly one
        // request.
        int calls = 0;
        const auto domain = [&calls] {
            ++calls;
            QCborMap map;
            map.insert(QStringLiteral("saveCount"), 7);
            map.insert(QStringLiteral("menuBarIcon"), false);
            return map;
        };
        VXPrefs prefs(home.paths(), domain);
        EXPECT_EQ(calls, c.expectImportConsulted ? 1 : 0);
        EXPECT_TRUE(prefs.boolForKey(K::convertedFromPlist));
        EXPECT_EQ(prefs.boolForKey(K::reconstructedAfterCorruption), c.expectReconstructed);
        // 7 can only come from the import and 42 only from the file, so the number tells which
        // source was used.
        EXPECT_EQ(prefs.integerForKey(K::saveCount), c.expectImportConsulted ? 7 : 42);
        // Presence is tested and not the value: the import supplies false, which boolForKey also
        // answers for a missing key.
        EXPECT_EQ(prefs.contains(K::menuBarIcon), c.expectImportConsulted);
    }
}

TEST_F(VXPrefsTest, UnreadableFileStartsEmptyAndIsKeptAside)
{
    QByteArray random(4096, Qt::Uninitialized);
    // A fixed seed, so a failing run can be repeated with the same bytes.
    QRandomGenerator generator(20240611);
    for (char &byte : random)
        byte = static_cast<char>(generator.bounded(256));
    QCborMap integerKeys;
    // Well-formed CBOR with a map at its root, refused only because preference keys have to be
    // strings.
    integerKeys.insert(1, 2);
    QByteArray trailing = validFile();
    // The map before this byte is complete and decodes well, so only a check for leftover input
    // can reject the file.
    trailing.append('\x01');

    const std::pair<const char *, QByteArray> cases[] = {
        {"random bytes", random},
        {"empty file", QByteArray()},
        {"array root", QCborValue(QCborArray {1, 2}).toCbor()},
        {"integer root", QCborValue(5).toCbor()},
        {"map with integer keys", QCborValue(integerKeys).toCbor()},
        {"trailing bytes", trailing},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(prefsFile());
        // Clears the copy from the previous case, so that each one gets the plain ".corrupt" name
        // and not a numbered one.
        QFile::remove(prefsFile() + QStringLiteral(".corrupt"));
        writeFile(bytes);

        VXPrefs prefs(home.paths());
        EXPECT_TRUE(prefs.boolForKey(K::reconstructedAfterCorruption));
        EXPECT_TRUE(prefs.boolForKey(K::convertedFromPlist));
        // Just the two markers checked above; nothing from the rejected bytes gets in.
        EXPECT_EQ(prefs.dictionary().size(), 2);

        // The copy survives the next write; a second failure keeps both.
        EXPECT_EQ(readFile(prefsFile() + QStringLiteral(".corrupt")), bytes);
        // In Qt's permission bits 0x0077 covers group and others, so zero means that only the
        // owner has access to the copy.
        EXPECT_EQ(QFileInfo(prefsFile() + QStringLiteral(".corrupt")).permissions() & 0x0077, 0);
        ASSERT_TRUE(prefs.synchronize());
        EXPECT_EQ(readFile(prefsFile() + QStringLiteral(".corrupt")), bytes);
    }

    // The last case left its ".corrupt" copy in place, so this failure has to pick the next free
    // name instead of replacing it.
    writeFile(random);
    VXPrefs again(home.paths());
    EXPECT_EQ(readFile(prefsFile() + QStringLiteral(".corrupt.1")), random);
}

// A link, a pipe or a file too large in place of the preferences file is
// never read nor written through: the preferences start rebuilt, the entry is
// moved aside as it is, and the next write puts a private file in its place.
TEST_F(VXPrefsTest, OnlyARegularFileIsReadAndNoLinkIsWrittenThrough)
{
    const QString outside = home.filePath(QStringLiteral("outside.prefs"));
    const QString setAside = prefsFile() + QStringLiteral(".corrupt");
    const auto cases = {"link", "pipe", "too large"};
    // Converting each name to std::string makes the comparisons below compare text and not
    // pointers.
    for (const std::string name : cases) {
        SCOPED_TRACE(name);
        QFile::remove(prefsFile());
        QFile::remove(setAside);
        QFile::remove(outside);
        std::unique_ptr<test::PipeWriter> pipe;
        if (name == "link") {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The target holds a valid file, so the store would load it happily if it followed the
            // link; the refusal is about the kind of entry and not its content.
            file.write(validFile());
            file.close();
            ASSERT_TRUE(QFile::link(outside, prefsFile()));
        } else if (name == "pipe") {
            pipe = std::make_unique<test::PipeWriter>(prefsFile(), validFile());
            ASSERT_TRUE(pipe->ok());
        } else {
            writeFile(validFile());
            // One byte over the limit. The valid map is still at the start, so reading only a
            // leading part would find usable settings.
            ASSERT_TRUE(QFile::resize(prefsFile(), VXPrefs::kMaxFileSize + 1));
        }

        VXPrefs prefs(home.paths());
        if (pipe)
            pipe->release(setAside);
        EXPECT_TRUE(prefs.boolForKey(K::reconstructedAfterCorruption));
        // All three entries carry the count of 42, so its absence shows that none of them was
        // used.
        EXPECT_FALSE(prefs.contains(K::saveCount));
        EXPECT_TRUE(QFileInfo(setAside).isSymLink() || QFileInfo(setAside).exists()) << "moved aside as it was";
        // The link itself must have moved; a copy of the file it points to would not be a symbolic
        // link.
        EXPECT_EQ(QFileInfo(setAside).isSymLink(), name == "link");

        ASSERT_TRUE(prefs.synchronize());
        // Writing through a link left in place would have changed the outside file, so the new
        // file has to take over the name itself.
        EXPECT_FALSE(QFileInfo(prefsFile()).isSymLink());
        EXPECT_TRUE(QFileInfo(prefsFile()).isFile());
        EXPECT_EQ(QFileInfo(prefsFile()).permissions() & 0x0077, 0);
        if (name == "link") {
            EXPECT_EQ(readFile(outside), validFile()) << "the link's target is left alone";
        }
    }
}

TEST_F(VXPrefsTest, EveryTruncationOfAValidFileIsCorrupt)
{
    const QByteArray valid = validFile();
    // Starts at the empty file and stops one byte short of the whole one. At no cut may the
    // entries decoded so far be kept, so the count must be missing even when it lies before the
    // cut.
    for (qsizetype length = 0; length < valid.size(); ++length) {
        SCOPED_TRACE(length);
        writeFile(valid.left(length));
        VXPrefs prefs(home.paths());
        EXPECT_TRUE(prefs.boolForKey(K::reconstructedAfterCorruption));
        EXPECT_FALSE(prefs.contains(K::saveCount));
    }
    // The counterpart: the same bytes in full load without the marker, so the failures above come
    // from the cuts.
    writeFile(valid);
    VXPrefs whole(home.paths());
    EXPECT_FALSE(whole.contains(K::reconstructedAfterCorruption));
    EXPECT_EQ(whole.integerForKey(K::saveCount), 42);
}

TEST_F(VXPrefsTest, TypedGettersReadAcrossTypes)
{
    struct Case
    {
        const char *name;
        QCborValue value; // undefined: key absent
        bool asBool;
        qint64 asInteger;
        double asDouble;
    };
    // Numbers are true unless they are zero, and a fraction is cut off, so 2.75 reads as 2. A
    // double beyond the integer range stops at the largest qint64. Text counts as a number only if
    // all of it is one apart from surrounding blanks: " 25 " gives 25, while "12a" gives 0 and not
    // 12.
    const Case cases[] = {
        {"absent", QCborValue(), false, 0, 0.0},
        {"true", QCborValue(true), true, 1, 1.0},
        {"false", QCborValue(false), false, 0, 0.0},
        {"number 0", QCborValue(0), false, 0, 0.0},
        {"integer", QCborValue(2304), true, 2304, 2304.0},
        {"negative", QCborValue(-1), true, -1, -1.0},
        {"double", QCborValue(2.75), true, 2, 2.75},
        {"huge double", QCborValue(1e30), true, std::numeric_limits<qint64>::max(), 1e30},
        {"digits", QCborValue(QStringLiteral("25")), true, 25, 25.0},
        {"digits with blanks", QCborValue(QStringLiteral(" 25 ")), true, 25, 25.0},
        {"not a number", QCborValue(QStringLiteral("12a")), false, 0, 0.0},
        {"text", QCborValue(QStringLiteral("Main")), false, 0, 0.0},
        {"array", QCborValue(QCborArray {1}), false, 0, 0.0},
    };
    VXPrefs prefs(home.paths());
    const QString key = QStringLiteral("value");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One key is reused throughout, so each case replaces the value of the one before. An
        // undefined value leaves the key absent.
        prefs.setObject(c.value, key);
        EXPECT_EQ(prefs.boolForKey(key), c.asBool);
        EXPECT_EQ(prefs.integerForKey(key), c.asInteger);
        EXPECT_DOUBLE_EQ(prefs.doubleForKey(key), c.asDouble);
    }
}

TEST_F(VXPrefsTest, NullRemovesAndStoredValuesAreCopies)
{
    VXPrefs prefs(home.paths());
    prefs.setInteger(25, K::saveCount);
    prefs.setObject(QCborValue(QCborValue::Null), K::saveCount);
    EXPECT_FALSE(prefs.contains(K::saveCount));
    // objectForKey tells a missing key from a stored zero; the typed getter on the next line
    // answers 0 for both.
    EXPECT_TRUE(prefs.objectForKey(K::saveCount).isUndefined());
    EXPECT_EQ(prefs.integerForKey(K::saveCount), 0);

    QCborArray table {1, 2, 3};
    prefs.setObject(table, K::shortcuts);
    // Changing and extending the caller's array after the call must not reach the stored one.
    table[0] = 99;
    table.append(4);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(prefs.objectForKey(K::shortcuts).toArray(), (QCborArray {1, 2, 3}));

    prefs.removeObjectForKey(K::shortcuts);
    EXPECT_FALSE(prefs.contains(K::shortcuts));
}

TEST_F(VXPrefsTest, SynchronizedValuesReadBackInANewStore)
{
    QCborMap rule;
    rule.insert(QStringLiteral("appPath"), QStringLiteral("/usr/share/applications/gedit.desktop"));
    rule.insert(QStringLiteral("ignore"), 2);
    {
        // The inner block ends this store's life before the second one is built, so what is read
        // back can only come from the file.
        VXPrefs prefs(home.paths());
        prefs.setBool(true, K::saveClipboards);
        prefs.setInteger(-1, K::hotKeyCodeKey(K::HotKey::F));
        prefs.setObject(QCborValue(62.5), K::typeSpeed);
        prefs.setObject(QStringLiteral("25"), K::menuCount);
        prefs.setObject(QCborArray {rule}, K::exclusionApplicationArray);
        ASSERT_TRUE(prefs.synchronize());
        // Writing again replaces the file in place.
        prefs.setInteger(50, K::saveCount);
        ASSERT_TRUE(prefs.synchronize());
    }
    VXPrefs reread(home.paths());
    // Checks the stored type as well, since boolForKey would also answer true for a number such as
    // 1.
    EXPECT_TRUE(reread.objectForKey(K::saveClipboards).isBool());
    EXPECT_TRUE(reread.boolForKey(K::saveClipboards));
    EXPECT_EQ(reread.integerForKey(K::hotKeyCodeKey(K::HotKey::F)), -1);
    // 62.5 has an exact binary form, so plain equality is enough here.
    EXPECT_EQ(reread.doubleForKey(K::typeSpeed), 62.5);
    // Text that looks like a number is saved as text; only the typed getters convert it, and they
    // do so on reading.
    EXPECT_EQ(reread.objectForKey(K::menuCount).toString(), QStringLiteral("25"));
    EXPECT_EQ(reread.integerForKey(K::saveCount), 50);
    EXPECT_EQ(reread.objectForKey(K::exclusionApplicationArray).toArray(), QCborArray {rule});
    EXPECT_FALSE(reread.contains(K::reconstructedAfterCorruption));
    EXPECT_FALSE(reread.description().isEmpty());
}

TEST_F(VXPrefsTest, FileIsPrivateAndNoTemporaryFileIsLeft)
{
    // A file created readable by everyone (by an older version, or by hand)
    // is private after the next write.
    writeFile(validFile());
    // Mode 0644, which the write must not carry over to the new file.
    QFile::setPermissions(prefsFile(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    VXPrefs prefs(home.paths());
    prefs.setInteger(3, K::gridSize);
    ASSERT_TRUE(prefs.synchronize());
    EXPECT_EQ(QFileInfo(prefsFile()).permissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Hidden and System are included so that a leftover temporary file with a leading dot, or a
    // dangling link, would be listed too.
    const QStringList entries =
        QDir(QFileInfo(prefsFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(entries, QStringList {QFileInfo(prefsFile()).fileName()});
}

TEST_F(VXPrefsTest, FailedWriteReportsFalseAndKeepsMemory)
{
    // The configuration folder cannot be created: a file is in the way.
    Paths paths = home.paths();
    // The folder would have to be created beneath "blocker", which becomes a regular file below,
    // so making the directory has to fail whatever rights the user has.
    paths.configHome = home.filePath(QStringLiteral("blocker/config"));
    QFile blocker(home.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Construction works without a usable folder; only the write reports the problem.
    VXPrefs prefs(paths);
    prefs.setInteger(12, K::saveCount);
    EXPECT_FALSE(prefs.synchronize());
    // The value set before the failed write is still there, so a caller can go on using the store
    // or try to save again.
    EXPECT_EQ(prefs.integerForKey(K::saveCount), 12);
}

} // namespace
} // namespace quillbox
