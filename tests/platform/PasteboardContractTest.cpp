// One contract for every pasteboard backend: the fake, and the X11
// CLIPBOARD driven by real other clients (xclip, and a raw xcb owner) on the
// test's private X server.

#include "TestSelectionOwner.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePasteboardProvider.h"
#include "platform/x11/X11Pasteboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace quillbox {

// Readable failures: types with sizes and a short prefix of the data.
void PrintTo(const PasteboardItem &item, std::ostream *os)
{
    *os << "{";
    for (const auto &[type, data] : item.representations())
        *os << " " << type.toStdString() << ": " << data.size() << " bytes \"" << data.left(40).toStdString() << "\"";
    *os << " }";
}

namespace {

namespace T = PasteboardTypes;
using Items = QList<PasteboardItem>;
using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = 5s)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

PasteboardItem fileItem(const QString &path)
{
    return PasteboardItem {
        {QString(T::FileUrl), QUrl::fromLocalFile(path).toEncoded()}, {QString(T::FileNames), path.toUtf8()}};
}

QByteArray patternBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return data;
}

// ---- harnesses --------------------------------------------------------------
// Each one creates the pasteboard under test and copies "as another application".

class FakeHarness
{
public:
    static constexpr const char *Name = "Fake";

    Pasteboard &pasteboard() { return m_provider.general(); }

    void copy(const Items &items) { m_provider.general().simulateCopy(items); }
    void copyFiles(const QStringList &paths)
    {
        Items items;
        for (const QString &path : paths)
            items.append(fileItem(path));
        copy(items);
    }
    void copyWithMissingData(const PasteboardItem::Representation &present, const QString &missingType)
    {
        PasteboardItem item;
        if (!present.first.isEmpty())
            item.setData(present.first, present.second);
        item.setData(missingType, QByteArray());
        copy({item});
    }
    void clearAsOtherApp() { copy({}); }

    /// Another application copies \a items and stays until quitOwner().
    void copyByOwner(const Items &items) { copy(items); }
    /// That application quits, handing its clipboard over first when \a handOver.
    void quitOwner(bool handOver)
    {
        if (handOver)
            m_provider.general().simulateOwnerQuitWithHandOver();
        else
            m_provider.general().simulateOwnerQuit();
    }
    void acceptHandOvers(bool accepts, qint64 bound) { m_provider.general().setAcceptsHandOvers(accepts, bound); }

    /// What another application gets when it pastes \a type.
    QByteArray pasteAsOtherApp(const QString &type)
    {
        const auto items = m_provider.general().readItems();
        return items && !items->isEmpty() ? items->first().data(type) : QByteArray();
    }

private:
    FakePasteboardProvider m_provider;
};

class X11Harness
{
public:
    static constexpr const char *Name = "X11";

    ~X11Harness()
    {
        m_owner.reset();
        m_quitting.clear();
    }

    Pasteboard &pasteboard() { return m_pasteboard; }

    static QString mimeOf(const QString &type)
    {
        if (type == T::PlainText)
            return QStringLiteral("UTF8_STRING");
        if (type == T::Html)
            return QStringLiteral("text/html");
        if (type == T::Png)
            return QStringLiteral("image/png");
        if (type == T::Pdf)
            return QStringLiteral("application/pdf");
        return type;
    }

    // One representation: a real xclip process. Several: the raw xcb owner,
    // since xclip offers a single target.
    void copy(const Items &items)
    {
        ASSERT_EQ(items.size(), 1);
        const auto &representations = items.first().representations();
        if (representations.size() == 1) {
            xclipIn(mimeOf(representations.first().first), representations.first().second);
            return;
        }
        QList<test::TestSelectionOwner::Target> targets;
        for (const auto &[type, data] : representations)
            targets.append({mimeOf(type).toUtf8(), data});
        takeWith(std::move(targets));
    }
    void copyFiles(const QStringList &paths)
    {
        QByteArray list;
        for (const QString &path : paths)
            list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        xclipIn(QStringLiteral("text/uri-list"), list);
    }
    void copyWithMissingData(const PasteboardItem::Representation &present, const QString &missingType)
    {
        QList<test::TestSelectionOwner::Target> targets;
        if (!present.first.isEmpty())
            targets.append({mimeOf(present.first).toUtf8(), present.second});
        targets.append({mimeOf(missingType).toUtf8(), std::nullopt});
        takeWith(std::move(targets));
    }
    void clearAsOtherApp()
    {
        takeWith({});
        // The owner's connection closes: the selection is left without owner.
        const qint64 before = m_pasteboard.changeCount();
        m_owner.reset();
        ASSERT_TRUE(waitUntil([&] { return m_pasteboard.changeCount() > before; }));
    }

    void copyByOwner(const Items &items)
    {
        ASSERT_EQ(items.size(), 1);
        QList<test::TestSelectionOwner::Target> targets;
        for (const auto &[type, data] : items.first().representations())
            targets.append({mimeOf(type).toUtf8(), data});
        const qint64 before = m_pasteboard.changeCount();
        m_quitting.push_back(std::make_unique<test::TestSelectionOwner>(std::move(targets)));
        ASSERT_TRUE(m_quitting.back()->takeOwnership());
        ASSERT_TRUE(waitUntil([&] { return m_pasteboard.changeCount() > before; }));
    }
    void quitOwner(bool handOver)
    {
        ASSERT_FALSE(m_quitting.empty());
        // The toolkit's way: ask for the hand-over, wait for its answer, quit.
        if (handOver) {
            ASSERT_TRUE(m_quitting.back()->handOver().has_value()) << "the hand-over was never answered";
        }
        m_quitting.pop_back();
    }
    void acceptHandOvers(bool accepts, qint64 bound)
    {
        m_pasteboard.setAcceptsHandOvers(accepts, bound);
        ASSERT_TRUE(waitUntil([&] { return m_pasteboard.holdsHandOverRole() == accepts; }));
    }

    QByteArray pasteAsOtherApp(const QString &type) { return xclipOut(mimeOf(type)); }
    static QByteArray xclipOut(const QString &mime)
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                mime});
        if (!xclip.waitForFinished(30000))
            return {};
        return xclip.readAllStandardOutput();
    }

private:
    void xclipIn(const QString &mime, const QByteArray &data)
    {
        const qint64 before = m_pasteboard.changeCount();
        QProcess xclip;
        // The copy stays behind in the background until another owner takes over.
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), mime,
                QStringLiteral("-i")});
        ASSERT_TRUE(xclip.waitForStarted());
        xclip.write(data);
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(30000));
        ASSERT_TRUE(waitUntil([&] { return m_pasteboard.changeCount() > before; }));
    }
    void takeWith(QList<test::TestSelectionOwner::Target> targets)
    {
        const qint64 before = m_pasteboard.changeCount();
        m_owner = std::make_unique<test::TestSelectionOwner>(std::move(targets));
        ASSERT_TRUE(m_owner->takeOwnership());
        ASSERT_TRUE(waitUntil([&] { return m_pasteboard.changeCount() > before; }));
    }

    X11Pasteboard m_pasteboard;
    std::unique_ptr<test::TestSelectionOwner> m_owner;
    // Owners that quit when the test says: each stays until then, so that
    // the next one's taking over is not an owner leaving.
    std::vector<std::unique_ptr<test::TestSelectionOwner>> m_quitting;
};

template<typename Harness> class PasteboardContractTest : public ::testing::Test
{
protected:
    Harness harness;
    Pasteboard &board() { return harness.pasteboard(); }

    // Generous: a loaded test machine under a sanitizer moves 20 MB slowly.
    Items readNow(std::chrono::milliseconds timeout = 30s)
    {
        auto items = board().readItems(timeout);
        EXPECT_TRUE(items.has_value());
        return items.value_or(Items {});
    }
};

struct HarnessName
{
    template<typename Harness> static std::string GetName(int) { return Harness::Name; }
};

using Harnesses = ::testing::Types<FakeHarness, X11Harness>;
TYPED_TEST_SUITE(PasteboardContractTest, Harnesses, HarnessName);

const QString Text = QStringLiteral("Grüße, 東京 — naïve ✓ 😀");

TYPED_TEST(PasteboardContractTest, ChangeCountMovesOnEveryCopyAndOwnWriteOnly)
{
    int signals = 0;
    QObject::connect(&this->board(), &Pasteboard::changed, &this->board(), [&] { ++signals; });

    const qint64 start = this->board().changeCount();
    this->harness.copy({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("one")}}});
    const qint64 afterFirst = this->board().changeCount();
    EXPECT_GT(afterFirst, start);
    // The same text again is still a new copy.
    this->harness.copy({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("one")}}});
    const qint64 afterSecond = this->board().changeCount();
    EXPECT_GT(afterSecond, afterFirst);
    EXPECT_TRUE(waitUntil([&] { return signals >= 2; }));

    // Reading and waiting change nothing.
    ASSERT_TRUE(this->board().readItems().has_value());
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(this->board().changeCount(), afterSecond);

    // Our own write has moved the count by the time it returns.
    ASSERT_TRUE(this->board().writeItems({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("ours")}}}));
    const qint64 afterWrite = this->board().changeCount();
    EXPECT_GT(afterWrite, afterSecond);
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(this->board().changeCount(), afterWrite);
}

TYPED_TEST(PasteboardContractTest, CopiesByAnotherAppReadBackExactly)
{
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(static_cast<char>(i));
    const PasteboardItem::Representation cases[] = {
        {QString(T::PlainText), Text.toUtf8()},
        {QString(T::Html), QByteArrayLiteral("<p>caf\xc3\xa9 <b>bold</b></p>")},
        {QString(T::Png), QByteArray("\x89PNG\r\n\x1a\n", 8) + everyByte},
        {QStringLiteral("application/x-quillbox-test"), QByteArrayLiteral("kept under its own name")},
    };
    for (const auto &representation : cases) {
        SCOPED_TRACE(representation.first.toStdString());
        this->harness.copy({PasteboardItem {representation}});
        EXPECT_EQ(this->readNow(), Items {PasteboardItem {representation}});
    }
}

TYPED_TEST(PasteboardContractTest, OneItemKeepsItsTypesInOrder)
{
    const PasteboardItem item {{QString(T::Html), QByteArrayLiteral("<i>x</i>")},
        {QString(T::PlainText), QByteArrayLiteral("x")}, {QString(T::Png), QByteArrayLiteral("\x89PNG")}};
    this->harness.copy({item});
    EXPECT_EQ(this->readNow(), Items {item});
}

TYPED_TEST(PasteboardContractTest, LargePayloadArrivesWhole)
{
    const QByteArray big = patternBytes(20 * 1024 * 1024);
    this->harness.copy({PasteboardItem {{QString(T::Png), big}}});
    const Items items = this->readNow();
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().data(QString(T::Png)) == big);
}

TYPED_TEST(PasteboardContractTest, EmptyPasteboardReadsAsNoItems)
{
    this->harness.copy({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("before")}}});
    this->harness.clearAsOtherApp();
    EXPECT_EQ(this->board().readItems(), std::optional<Items>(Items {}));

    this->harness.copy({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("before")}}});
    const qint64 before = this->board().changeCount();
    ASSERT_TRUE(this->board().writeItems({}));
    EXPECT_GT(this->board().changeCount(), before);
    EXPECT_EQ(this->board().readItems(), std::optional<Items>(Items {}));
}

TYPED_TEST(PasteboardContractTest, FileListOfThreeReadsAsThreeItems)
{
    const QStringList paths {QStringLiteral("/tmp/quillbox test/a b.txt"), QStringLiteral("/tmp/ç/图.png"),
        QStringLiteral("/home/user/notes")};
    this->harness.copyFiles(paths);
    EXPECT_EQ(this->readNow(), (Items {fileItem(paths[0]), fileItem(paths[1]), fileItem(paths[2])}));
}

TYPED_TEST(PasteboardContractTest, RepresentationsWithoutDataAreLeftOut)
{
    const PasteboardItem::Representation html {QString(T::Html), QByteArrayLiteral("<p>only this</p>")};
    this->harness.copyWithMissingData(html, QString(T::PlainText));
    EXPECT_EQ(this->readNow(), Items {PasteboardItem {html}});

    // An item none of whose types yields data is no item at all.
    this->harness.copyWithMissingData({}, QString(T::Png));
    EXPECT_EQ(this->readNow(), Items {});
}

TYPED_TEST(PasteboardContractTest, OwnWritesAreSeenByOthersAndByUs)
{
    const PasteboardItem::Representation cases[] = {
        {QString(T::PlainText), Text.toUtf8()}, {QString(T::Html), QByteArrayLiteral("<ul><li>\xe2\x9c\x93</li></ul>")},
        {QString(T::Png), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {QString(T::Png), patternBytes(20 * 1024 * 1024)}, // beyond one X request
    };
    for (const auto &[type, data] : cases) {
        SCOPED_TRACE(type.toStdString() + " of " + std::to_string(data.size()) + " bytes");
        ASSERT_TRUE(this->board().writeItems({PasteboardItem {{type, data}}}));
        EXPECT_TRUE(this->harness.pasteAsOtherApp(type) == data);
        EXPECT_EQ(this->readNow(), (Items {PasteboardItem {{type, data}}}));
    }

    const Items files {fileItem(QStringLiteral("/tmp/one")), fileItem(QStringLiteral("/tmp/two words"))};
    ASSERT_TRUE(this->board().writeItems(files));
    EXPECT_EQ(this->readNow(), files);
}

// An owner that goes away is told apart from one replaced by another, and
// from our own writes and clears: only the first leaves a clipboard behind.
TYPED_TEST(PasteboardContractTest, AnOwnerThatQuitsIsReportedWithTheChangeItsContentsHad)
{
    QList<qint64> left;
    QObject::connect(&this->board(), &Pasteboard::ownerLeft, &this->board(), [&](qint64 lost) { left.append(lost); });
    this->harness.copyByOwner({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("first")}}});
    this->harness.copyByOwner({PasteboardItem {{QString(T::Html), QByteArrayLiteral("<p>second</p>")}}});
    ASSERT_TRUE(this->board().writeItems({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("ours")}}}));
    ASSERT_TRUE(this->board().writeItems({}));
    waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(left.isEmpty());

    this->harness.copyByOwner({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("third")}}});
    const qint64 third = this->board().changeCount();
    this->harness.quitOwner(false);
    ASSERT_TRUE(waitUntil([&] { return !left.isEmpty(); }));
    EXPECT_EQ(left, QList<qint64> {third});
    EXPECT_GT(this->board().changeCount(), third);
    EXPECT_EQ(this->board().readItems(), std::optional<Items>(Items {}));
}

// What an owner left behind is served only while no one took its place: a
// copy made in between is never overwritten.
TYPED_TEST(PasteboardContractTest, WhatAnOwnerLeftIsKeptOnlyUntilAnotherCopies)
{
    int left = 0;
    QObject::connect(&this->board(), &Pasteboard::ownerLeft, &this->board(), [&] { ++left; });
    const Items kept {PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("kept")}}};
    const Items newer {PasteboardItem {{QString(T::Html), QByteArrayLiteral("<p>newer</p>")}}};

    this->harness.copyByOwner({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("first")}}});
    this->harness.quitOwner(false);
    ASSERT_TRUE(waitUntil([&] { return left == 1; }));
    const qint64 before = this->board().changeCount();
    ASSERT_TRUE(this->board().keepItems(kept));
    EXPECT_GT(this->board().changeCount(), before);
    EXPECT_EQ(this->harness.pasteAsOtherApp(QString(T::PlainText)), QByteArrayLiteral("kept"));
    // Kept once: it is ours now, and not left without owner.
    EXPECT_FALSE(this->board().keepItems(kept));

    this->harness.copyByOwner({PasteboardItem {{QString(T::PlainText), QByteArrayLiteral("second")}}});
    this->harness.quitOwner(false);
    ASSERT_TRUE(waitUntil([&] { return left == 2; }));
    this->harness.copyByOwner(newer);
    EXPECT_FALSE(this->board().keepItems(kept));
    EXPECT_EQ(this->readNow(), newer);
}

// A quitting owner's hand-over is read, within its bound, and announced
// before the owner goes; none are taken while they are not accepted.
TYPED_TEST(PasteboardContractTest, AHandOverIsReadBeforeItsOwnerGoes)
{
    QList<std::pair<qint64, Items>> handed;
    QList<qint64> left;
    QObject::connect(&this->board(), &Pasteboard::handedOver, &this->board(), [&](qint64 count, const Items &items) {
        handed.append({count, items});
    });
    QObject::connect(&this->board(), &Pasteboard::ownerLeft, &this->board(), [&](qint64 lost) {
        EXPECT_FALSE(handed.isEmpty() && left.isEmpty()) << "the owner went before its hand-over was announced";
        left.append(lost);
    });

    this->harness.acceptHandOvers(true, 1024);
    const Items items {PasteboardItem {{QString(T::PlainText), Text.toUtf8()}, {QString(T::Html), "<b>x</b>"}}};
    this->harness.copyByOwner(items);
    const qint64 count = this->board().changeCount();
    this->harness.quitOwner(true);
    ASSERT_TRUE(waitUntil([&] { return left.size() == 1; }));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().first, count);
    EXPECT_EQ(handed.first().second, items);
    EXPECT_EQ(left.first(), count);

    struct Case
    {
        const char *what;
        bool accepts;
        qint64 bound;
    };
    const Case refused[] = {{"past its bound", true, 16}, {"not accepted", false, 1024}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        this->harness.acceptHandOvers(c.accepts, c.bound);
        this->harness.copyByOwner(items);
        const qint64 before = left.size();
        this->harness.quitOwner(true);
        ASSERT_TRUE(waitUntil([&] { return left.size() > before; }));
        EXPECT_EQ(handed.size(), 1);
    }
}

// A read that does not wait answers once, on the pasteboard's thread, with
// what a waiting read gives; a caller that is gone by then gets nothing.
TYPED_TEST(PasteboardContractTest, ReadThatDoesNotWaitAnswersOnceOnThePasteboardsThread)
{
    const QByteArray text = QByteArrayLiteral("read without waiting");
    this->harness.copy({PasteboardItem {{QString(T::PlainText), text}}});
    struct Case
    {
        const char *what;
        qint64 bound;
        Pasteboard::BoundedRead expected;
    };
    const Case cases[] = {
        {"within its bound", 1024, {Items {PasteboardItem {{QString(T::PlainText), text}}}}},
        {"past its bound", 4, {std::nullopt, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QObject context;
        QList<Pasteboard::BoundedRead> answers;
        bool onItsThread = true;
        this->board().startReadingItemsUpTo(10s, c.bound, &context, [&](Pasteboard::BoundedRead read) {
            onItsThread = onItsThread && QThread::currentThread() == this->board().thread();
            answers.append(std::move(read));
        });
        ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
        waitUntil([] { return false; }, 100ms);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first().items, c.expected.items);
        EXPECT_EQ(answers.first().tooLarge, c.expected.tooLarge);
        EXPECT_FALSE(answers.first().superseded);
        EXPECT_TRUE(onItsThread);
    }

    int late = 0;
    auto gone = std::make_unique<QObject>();
    this->board().startReadingItemsUpTo(10s, 1024, gone.get(), [&](const Pasteboard::BoundedRead &) { ++late; });
    const int answeredInTheCall = late;
    gone.reset();
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(late, answeredInTheCall);
}

// ---- X11 only ---------------------------------------------------------------

class X11PasteboardTest : public ::testing::Test
{
protected:
    void take(test::TestSelectionOwner &owner)
    {
        const qint64 before = board.changeCount();
        ASSERT_TRUE(owner.takeOwnership());
        ASSERT_TRUE(waitUntil([&] { return board.changeCount() > before; }));
    }

    /// A new owner of \a targets that has taken the clipboard. It and the
    /// ones before it live as long as the test: an owner that went first
    /// would leave the clipboard ownerless for a moment, and take() could
    /// return on that change, before the new owner's.
    test::TestSelectionOwner &takeWith(const QList<test::TestSelectionOwner::Target> &targets)
    {
        owners.push_back(std::make_unique<test::TestSelectionOwner>(targets));
        take(*owners.back());
        return *owners.back();
    }

    X11Pasteboard board;
    std::vector<std::unique_ptr<test::TestSelectionOwner>> owners;
};

TEST_F(X11PasteboardTest, SilentOwnerCostsOnlyTheTimeoutAndTheGuiKeepsRunning)
{
    ASSERT_TRUE(board.isConnected());
    auto silent = std::make_unique<test::TestSelectionOwner>(QList<test::TestSelectionOwner::Target> {}, false);
    take(*silent);

    // Read from another thread while the GUI thread's event loop keeps ticking.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer elapsed;
    elapsed.start();
    auto pending = std::async(std::launch::async, [&] { return board.readItems(300ms); });
    ASSERT_TRUE(waitUntil([&] { return pending.wait_for(0s) == std::future_status::ready; }, 5s));
    EXPECT_EQ(pending.get(), std::nullopt);
    EXPECT_LT(elapsed.elapsed(), 300 + 700);
    EXPECT_GE(ticks, 10);

    // On the calling thread the read is bounded the same way.
    elapsed.restart();
    EXPECT_EQ(board.readItems(200ms), std::nullopt);
    EXPECT_LT(elapsed.elapsed(), 200 + 700);

    // A new owner is read normally: the abandoned conversions leave nothing behind.
    test::TestSelectionOwner next({{"UTF8_STRING", QByteArrayLiteral("fresh")}});
    take(next);
    EXPECT_EQ(board.readItems(), std::optional<Items>(Items {PasteboardItem {{QString(T::PlainText), "fresh"}}}));
}

// An owner that never answers for one type keeps the types it delivered:
// losing the text because the picture did not come would lose the clipboard.
TEST_F(X11PasteboardTest, OwnerSilentOnOneTypeKeepsTheTypesThatArrived)
{
    ASSERT_TRUE(board.isConnected());
    test::TestSelectionOwner owner(
        {{"UTF8_STRING", QByteArrayLiteral("the text")}, {"text/html", QByteArrayLiteral("<b>the text</b>")},
            {"image/png", std::nullopt, true}, {"application/pdf", QByteArrayLiteral("%PDF")}});
    take(owner);
    EXPECT_EQ(board.readItems(300ms),
        std::optional<Items>(
            Items {PasteboardItem {{QString(T::PlainText), "the text"}, {QString(T::Html), "<b>the text</b>"}}}));
    // The type after the silent one is not asked for: the read's time was up.
    EXPECT_EQ(owner.requestedTargets(), (QList<QByteArray> {"TARGETS", "UTF8_STRING", "text/html", "image/png"}));

    // Silent on its only type: nothing arrived, as when the owner is gone.
    test::TestSelectionOwner silent({{"UTF8_STRING", std::nullopt, true}});
    take(silent);
    EXPECT_EQ(board.readItems(200ms), std::nullopt);
}

TEST_F(X11PasteboardTest, TextIsConvertedOnceFromTheBestTarget)
{
    struct Case
    {
        const char *what;
        QList<test::TestSelectionOwner::Target> targets;
        QByteArray expected;
        QList<QByteArray> requested;
    };
    const Case cases[] = {
        {"UTF-8 beats Latin-1",
            {{"STRING", QByteArray("caf\xe9", 4)}, {"UTF8_STRING", "caf\xc3\xa9"}, {"text/plain", "other"}},
            "caf\xc3\xa9", {"TARGETS", "UTF8_STRING"}},
        {"Latin-1 alone is converted to UTF-8", {{"STRING", QByteArray("caf\xe9", 4)}}, "caf\xc3\xa9",
            {"TARGETS", "STRING"}},
        {"a refused best target falls back to the next",
            {{"UTF8_STRING", std::nullopt}, {"text/plain;charset=utf-8", "fallback"}}, "fallback",
            {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const test::TestSelectionOwner &owner = takeWith(c.targets);
        EXPECT_EQ(
            board.readItems(), std::optional<Items>(Items {PasteboardItem {{QString(T::PlainText), c.expected}}}));
        EXPECT_EQ(owner.requestedTargets(), c.requested);
    }
}

// An owner that never answers and keeps taking the clipboard once froze the
// program: the read that does not wait leaves the caller's event loop
// running, and a new owner ends it at once, however long it would have waited.
TEST_F(X11PasteboardTest, SilentOwnersReadLeavesTheLoopRunningAndEndsWithTheOwner)
{
    ASSERT_TRUE(board.isConnected());
    test::TestSelectionOwner silent({}, false);
    take(silent);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    std::optional<Pasteboard::BoundedRead> answer;
    board.startReadingItemsUpTo(
        10min, Pasteboard::MaxReadBytes, &board, [&](Pasteboard::BoundedRead read) { answer = std::move(read); });
    ASSERT_TRUE(waitUntil([&] { return silent.requestedTargets().contains("TARGETS") && ticks >= 30; }));
    EXPECT_FALSE(answer.has_value());

    test::TestSelectionOwner next({{"UTF8_STRING", QByteArrayLiteral("fresh")}});
    take(next);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->superseded);
    EXPECT_EQ(answer->items, std::nullopt);
    EXPECT_EQ(board.readItems(), std::optional<Items>(Items {PasteboardItem {{QString(T::PlainText), "fresh"}}}));
}

// An owner decides how much it sends: a read must stop at its bound and say
// why, or an endless transfer fills memory and a real huge copy is taken
// for an owner that did not answer.
TEST_F(X11PasteboardTest, ReadStopsAtItsBoundAndSaysTooLarge)
{
    ASSERT_TRUE(board.isConnected());
    constexpr qint64 bound = 256 * 1024;

    test::TestSelectionOwner endless({{"UTF8_STRING", std::nullopt, false, true}});
    take(endless);
    Pasteboard::BoundedRead read = board.readItemsUpTo(10s, bound);
    EXPECT_TRUE(read.tooLarge);
    EXPECT_EQ(read.items, std::nullopt);
    // The transfer stopped: the owner got no request for more than one
    // chunk past the bound.
    EXPECT_LE(endless.endlessBytesSent(), bound + test::TestSelectionOwner::EndlessChunk);

    const QByteArray big(bound + 1, 'b');
    const QByteArray fits(bound, 'f');
    struct Case
    {
        const char *what;
        QList<test::TestSelectionOwner::Target> targets;
        bool tooLarge;
    };
    const Case cases[] = {
        {"one property past the bound", {{"UTF8_STRING", big}}, true},
        {"types together past the bound", {{"UTF8_STRING", fits}, {"text/html", QByteArrayLiteral("<b>")}}, true},
        {"exactly the bound", {{"UTF8_STRING", fits}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        takeWith(c.targets);
        read = board.readItemsUpTo(10s, bound);
        EXPECT_EQ(read.tooLarge, c.tooLarge);
        EXPECT_EQ(read.items.has_value(), !c.tooLarge);
    }

    // A real copy by another program, served by INCR in chunks.
    X11Pasteboard other;
    ASSERT_TRUE(other.writeItems({PasteboardItem {{QString(T::PlainText), QByteArray(4 * 1024 * 1024, 't')}}}));
    ASSERT_TRUE(waitUntil([&] { return board.readItemsUpTo(10s, bound).tooLarge; }));
    // Without a bound of its own a read still takes it whole.
    const std::optional<Items> whole = board.readItems(10s);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->first().data(QString(T::PlainText)).size(), 4 * 1024 * 1024);
}

// Every listed type is a name to look up: a list of hundreds of thousands
// kept the reader busy for minutes while every copy was lost. The list is
// cut, and the types at its head are read as usual.
TEST_F(X11PasteboardTest, HugeTargetListIsCut)
{
    ASSERT_TRUE(board.isConnected());
    test::TestSelectionOwner owner({{"UTF8_STRING", QByteArrayLiteral("still read")}});
    owner.listJunkTargets(600000);
    take(owner);
    EXPECT_EQ(
        board.readItems(10s), std::optional<Items>(Items {PasteboardItem {{QString(T::PlainText), "still read"}}}));
    EXPECT_EQ(owner.requestedTargets(), (QList<QByteArray> {"TARGETS", "UTF8_STRING"}));

    // The reader is free for the next owner at once.
    test::TestSelectionOwner next({{"text/html", QByteArrayLiteral("<p>next</p>")}});
    take(next);
    EXPECT_EQ(board.readItems(), std::optional<Items>(Items {PasteboardItem {{QString(T::Html), "<p>next</p>"}}}));
}

TEST_F(X11PasteboardTest, OthersSeeOurWriteInTheirFormats)
{
    const QString path = QStringLiteral("/tmp/a file");
    const QString other = QStringLiteral("/tmp/b");
    ASSERT_TRUE(
        board.writeItems({PasteboardItem {{QString(T::PlainText), "caf\xc3\xa9"}}, fileItem(path), fileItem(other)}));
    const QByteArray first = QUrl::fromLocalFile(path).toEncoded();
    const QByteArray second = QUrl::fromLocalFile(other).toEncoded();
    const std::pair<const char *, QByteArray> expected[] = {
        {"UTF8_STRING", "caf\xc3\xa9"},
        {"text/plain;charset=utf-8", "caf\xc3\xa9"},
        {"STRING", QByteArray("caf\xe9", 4)},
        {"text/uri-list", first + "\r\n" + second + "\r\n"},
        {"x-special/gnome-copied-files", "copy\n" + first + "\n" + second},
    };
    for (const auto &[mime, data] : expected) {
        SCOPED_TRACE(mime);
        EXPECT_EQ(X11Harness::xclipOut(QString::fromLatin1(mime)), data);
    }
    const QByteArray targets = X11Harness::xclipOut(QStringLiteral("TARGETS"));
    for (const char *name : {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING", "text/uri-list"})
        EXPECT_TRUE(targets.contains(name)) << name << " missing from " << targets.constData();
}

// Editors and terminals take only text: a file list gets its paths as text,
// while file managers still get the files.
TEST_F(X11PasteboardTest, AFileListIsOfferedAsItsPathsToo)
{
    const QString path = QStringLiteral("/tmp/quillbox test/é.txt");
    const QString other = QStringLiteral("/home/user/notes");
    ASSERT_TRUE(board.writeItems({fileItem(path), fileItem(other)}));
    const QByteArray paths = (path + QLatin1Char('\n') + other).toUtf8();
    EXPECT_EQ(X11Harness::xclipOut(QStringLiteral("UTF8_STRING")), paths);
    EXPECT_EQ(X11Harness::xclipOut(QStringLiteral("text/plain;charset=utf-8")), paths);
    EXPECT_EQ(X11Harness::xclipOut(QStringLiteral("text/uri-list")),
        QUrl::fromLocalFile(path).toEncoded() + "\r\n" + QUrl::fromLocalFile(other).toEncoded() + "\r\n");
    EXPECT_TRUE(X11Harness::xclipOut(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));
}

// A desktop's own daemon that keeps clipboards keeps the role; once it is
// gone the role is ours.
TEST_F(X11PasteboardTest, TheHandOverRoleIsLeftToAnotherHolderAndTakenWhenItGoes)
{
    auto daemon = std::make_unique<test::TestSelectionOwner>(QList<test::TestSelectionOwner::Target> {});
    ASSERT_TRUE(daemon->takeSelection("CLIPBOARD_MANAGER"));
    QThread::msleep(100);
    board.setAcceptsHandOvers(true);
    waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(board.holdsHandOverRole());

    daemon.reset();
    EXPECT_TRUE(waitUntil([&] { return board.holdsHandOverRole(); }));
    board.setAcceptsHandOvers(false);
    EXPECT_TRUE(waitUntil([&] { return !board.holdsHandOverRole(); }));
}

TEST_F(X11PasteboardTest, AnotherOwnerReplacesOurData)
{
    ASSERT_TRUE(board.writeItems({PasteboardItem {{QString(T::PlainText), "ours"}}}));
    test::TestSelectionOwner owner({{"text/html", QByteArrayLiteral("<p>theirs</p>")}});
    take(owner);
    EXPECT_EQ(board.readItems(), std::optional<Items>(Items {PasteboardItem {{QString(T::Html), "<p>theirs</p>"}}}));
}

} // namespace
} // namespace quillbox
