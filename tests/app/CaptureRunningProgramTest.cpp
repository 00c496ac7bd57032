#include "NoDialogs.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "TestImages.h"
#include "app/InstanceCommands.h"
#include "app/instance/InstanceProtocol.h"
#include "core/capture/ClipboardCapture.h"
#include "core/preferences/ApplicationBundle.h"
#include "core/preferences/ApplicationRules.h"
#include "core/store/ClipboardSetManager.h"

#include <QCborMap>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;
namespace Types = PasteboardTypes;

const QString kVault = QStringLiteral("org.example.Vault");
const QString kEmptySet = QStringLiteral("Empty");
const QString kSecret = QStringLiteral("the secret");

QCborMap captureRule(const QString &windowClass, ApplicationRules::Capture capture)
{
    return {{QStringLiteral("appPath"), ApplicationBundle::windowClassPath(windowClass)},
        {QStringLiteral("appIcon"), QStringLiteral("1")}, {QStringLiteral("ignore"), capture},
        {QStringLiteral("paste"), ApplicationRules::PasteNotSpecified}};
}

bool anyFileHolds(const QString &root, const QByteArray &text)
{
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

/// The running program with the sets "Main" and "Empty", an application
/// whose rule the case chooses, and the editor of another application.
class CaptureRulesTest : public RunningProgramTest<NoDialogs>
{
protected:
    void start(const std::function<void(VXPrefs &)> &configure)
    {
        writePreferences(home.paths(), [&](VXPrefs &prefs) {
            seedRunningProgramPreferences(prefs);
            configure(prefs);
        });
        seedSets(home.paths(), {kEmptySet});
        launch();
        ASSERT_TRUE(delegate->isRunning());
    }
    ClipboardSetManager &sets() { return delegate->setManager(); }
    /// `quillbox select-set NAME`, as the command line sends it.
    void selectSet(const QString &name)
    {
        InstanceCommands commands(*delegate, fake.workspace);
        const QByteArray answer =
            commands.answer({QString(InstanceProtocol::selectSet), QJsonObject {{QStringLiteral("name"), name}}, {}});
        ASSERT_TRUE(answer.startsWith("ok")) << answer.constData();
        ASSERT_EQ(sets().clipboardSetsCurrentName(), name);
    }
    QString storeRoot() const { return home.paths().applicationSupport() + QStringLiteral("/Converted"); }
};

struct DeclinedCase
{
    const char *name;
    std::function<void(VXPrefs &)> configure;
    /// Copies the secret while the vault is in front.
    std::function<void(PasteboardItem &)> mark = {};
};

class DeclinedClipboardTest : public CaptureRulesTest, public ::testing::WithParamInterface<DeclinedCase>
{
};

// The poll looks again at what the clipboard holds when the set made current
// is empty; the clipboard a rule, a mark or the size limit refused stays
// refused, and one of a "Do Not Save" application stays unsaved, whoever is
// in front by then.
TEST_P(DeclinedClipboardTest, StaysDeclinedWhenAnEmptySetBecomesCurrent)
{
    start(GetParam().configure);
    copy(QStringLiteral("before"));
    const qsizetype before = sets().clipboards().size();

    fake.workspace.bringToFront({kVault, QStringLiteral("Vault"), {}, 3});
    PasteboardItem secret;
    secret.setData(QString(Types::PlainText), kSecret.toUtf8());
    if (GetParam().mark)
        GetParam().mark(secret);
    fake.pasteboards.general().simulateCopy({secret});
    delegate->checkClipboard();

    fake.workspace.bringToFront(editor);
    selectSet(kEmptySet);
    for (int tick = 0; tick < 3; ++tick)
        delegate->checkClipboard();
    for (const ClipboardEntry &entry : sets().clipboards())
        EXPECT_TRUE(entry.displayText() != kSecret || entry.noSave()) << "taken into the empty set as saved";

    delegate->save();
    sets().waitForSaves();
    EXPECT_FALSE(anyFileHolds(storeRoot(), kSecret.toUtf8()));

    // The next copy is taken as usual.
    copy(QStringLiteral("after"));
    ASSERT_FALSE(sets().clipboards().isEmpty());
    EXPECT_EQ(sets().clipboards().first().displayText(), QStringLiteral("after"));
    EXPECT_GE(before, 1);
}

INSTANTIATE_TEST_SUITE_P(Declines, DeclinedClipboardTest,
    ::testing::Values(DeclinedCase {"ignoreRule",
                          [](VXPrefs &prefs) {
                              prefs.setObject(QCborArray {captureRule(kVault, ApplicationRules::Ignore)},
                                  QString(Keys::exclusionApplicationArray));
                          }},
        DeclinedCase {"doNotSaveRule",
            [](VXPrefs &prefs) {
                prefs.setObject(QCborArray {captureRule(kVault, ApplicationRules::DoNotSave)},
                    QString(Keys::exclusionApplicationArray));
            }},
        DeclinedCase {"concealed", [](VXPrefs &) {},
            [](PasteboardItem &item) { item.setData(QString(Types::Concealed), "secret"); }},
        DeclinedCase {"sizeLimit",
            [](VXPrefs &prefs) {
                prefs.setBool(true, QString(Keys::dontSaveLargerThan));
                prefs.setInteger(1, QString(Keys::largerThanSize)); // 1 KiB
            },
            [](PasteboardItem &item) {
                item.setData(QString(Types::PlainText), kSecret.toUtf8() + QByteArray(4096, ' '));
            }}),
    [](const ::testing::TestParamInfo<DeclinedCase> &p) { return std::string(p.param.name); });

// A rule chosen among the installed applications names a desktop entry; its
// windows are known by that entry when their class does not say it (the
// window of org.xfce.mousepad.desktop has the class "Mousepad"), or by the
// StartupWMClass the entry gives.
TEST_F(CaptureRulesTest, RulesOnInstalledApplicationsMatchTheirWindows)
{
    const QString pad = home.filePath(QStringLiteral("applications/org.example.pad.desktop"));
    const QString tool = home.filePath(QStringLiteral("applications/tool.desktop"));
    QDir().mkpath(home.filePath(QStringLiteral("applications")));
    for (const auto &[path, contents] :
        {std::pair {pad, QByteArray("[Desktop Entry]\nType=Application\nName=Pad\nExec=pad %U\n")},
            std::pair {tool, QByteArray("[Desktop Entry]\nType=Application\nName=Tool\nStartupWMClass=ToolWin\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    start([&](VXPrefs &prefs) {
        QCborMap padRule = captureRule({}, ApplicationRules::Ignore);
        padRule.insert(QStringLiteral("appPath"), pad);
        QCborMap toolRule = captureRule({}, ApplicationRules::DoNotSave);
        toolRule.insert(QStringLiteral("appPath"), tool);
        prefs.setObject(QCborArray {padRule, toolRule}, QString(Keys::exclusionApplicationArray));
    });

    ApplicationInfo padWindow {QStringLiteral("Pad"), QStringLiteral("Pad"), {}, 3, QStringLiteral("pad")};
    padWindow.desktopEntryId = QStringLiteral("org.example.pad");
    fake.workspace.bringToFront(padWindow);
    copy(QStringLiteral("typed in the pad"));
    EXPECT_TRUE(sets().clipboards().isEmpty());

    fake.workspace.bringToFront({QStringLiteral("ToolWin"), QStringLiteral("Tool"), {}, 4});
    copy(QStringLiteral("from the tool"));
    ASSERT_EQ(sets().clipboards().size(), 1);
    EXPECT_TRUE(sets().clipboards().first().noSave());

    fake.workspace.bringToFront(editor);
    copy(QStringLiteral("from the editor"));
    ASSERT_EQ(sets().clipboards().size(), 1);
    EXPECT_FALSE(sets().clipboards().first().noSave());
}

// Two screenshots that differ in a few pixels have the same thumbnail; with
// "Eliminate duplicates" on, neither the second is skipped nor the first deleted.
TEST_F(CaptureRulesTest, AlikePicturesAreBothKept)
{
    start([](VXPrefs &prefs) { prefs.setBool(true, QString(Keys::eliminateDuplicates)); });
    fake.workspace.bringToFront(editor);
    QImage screen(1920, 1080, QImage::Format_RGB32);
    screen.fill(Qt::darkGray);
    QList<QByteArray> shots {pngBytes(screen)};
    screen.setPixelColor(100, 100, QColor(128, 128, 129));
    shots.append(pngBytes(screen));
    for (const QByteArray &shot : shots) {
        PasteboardItem picture;
        picture.setData(QString(Types::Png), shot);
        fake.pasteboards.general().simulateCopy({picture});
        delegate->checkClipboard();
    }
    ASSERT_EQ(sets().clipboards().size(), 2);
    delegate->save();
    sets().waitForSaves();
    for (int i = 0; i < 2; ++i) {
        ClipboardEntry record = sets().clipboards().at(i);
        ASSERT_TRUE(sets().files().getItemsFromPathIfNeeded(record));
        EXPECT_EQ(record.items()->items().first().data(QString(Types::Png)), shots.at(1 - i));
    }
}

// A small file may say it is an enormous picture: it is refused from its
// header, before anything decodes it, and stays refused; a large picture
// within the bound is prepared off the main thread, the tick returning at once.
TEST_F(CaptureRulesTest, PicturesAreBoundedAndLargeOnesPreparedOffTheMainThread)
{
    start([](VXPrefs &) {});
    fake.workspace.bringToFront(editor);
    copy(QStringLiteral("before"));
    const QByteArray bomb = pictureBomb(30000);
    ASSERT_LT(bomb.size(), 100 * 1024);
    PasteboardItem picture;
    picture.setData(QString(Types::Png), bomb);
    fake.pasteboards.general().simulateCopy({picture});
    delegate->checkClipboard();
    EXPECT_FALSE(delegate->capture()->isReading());
    EXPECT_EQ(sets().clipboards().size(), 1) << "the picture bomb was kept";
    selectSet(kEmptySet);
    delegate->checkClipboard();
    EXPECT_TRUE(sets().clipboards().isEmpty());

    QImage large(2400, 1800, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    const QByteArray png = pngBytes(large);
    picture.setData(QString(Types::Png), png);
    fake.pasteboards.general().simulateCopy({picture});
    delegate->checkClipboard();
    EXPECT_TRUE(delegate->capture()->isReading()) << "the tick waited for the picture";
    QTRY_COMPARE_WITH_TIMEOUT(sets().clipboards().size(), 1, 10000);
    EXPECT_FALSE(delegate->capture()->isReading());
    const ClipboardEntry &record = sets().clipboards().first();
    EXPECT_EQ(QImage::fromData(std::get<QByteArray>(record.displayItem())).size(), QSize(107, 80));
    EXPECT_EQ(record.items()->items().first().data(QString(Types::Png)), png);
    EXPECT_TRUE(record.contentHash());
}

} // namespace
} // namespace quillbox::test
