#include "platform/x11/X11KeyEvents.h"

#include "X11TestClients.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakeKeyEvents.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

// X.h's None would swallow KeyCodes::None.
#undef None

using namespace quillbox;
using namespace quillbox::test;

namespace {

/// A window of the test process that records the key presses it receives.
class KeyRecorder : public QPlainTextEdit
{
public:
    struct Press
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        friend bool operator==(const Press &, const Press &) = default;
    };
    QList<Press> presses;

    // An empty QWidget window was sometimes never exposed on a fresh Xvfb;
    // a text field, like the real receivers of pastes, always is.
    KeyRecorder() { setTabChangesFocus(false); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift && event->key() != Qt::Key_Alt &&
            event->key() != Qt::Key_Meta && event->key() != Qt::Key_Super_L)
            presses.append({event->key(), event->modifiers()});
    }
};

template<typename Widget> bool showActive(Widget &widget)
{
    widget.resize(300, 200);
    widget.show();
    if (!waitUntil([&] { return widget.windowHandle() && widget.windowHandle()->isExposed(); })) {
        ADD_FAILURE() << "window never exposed";
        return false;
    }
    // Through the window manager as a pager would: a fresh client's own request
    // may be refused, and a busy window manager may drop one, so ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(widget.winId())});
        widget.activateWindow();
        if (waitUntil([&] { return widget.isActiveWindow(); }, 3000))
            return true;
    }
    ADD_FAILURE() << "window never active; active is " << activeWindow() << ", ours " << widget.winId();
    return false;
}

TEST(X11KeyEvents, TypesAnyUnicodeIntoAnotherApplicationAndRestoresTheKeyboard)
{
    X11KeyEvents events;
    ASSERT_TRUE(events.canPostEvents());
    Zenity dialog({QStringLiteral("--entry"), QStringLiteral("--text=type here")});
    ASSERT_NE(dialog.window(), 0u);
    const QByteArray mappingBefore = keyboardMapping();

    // Characters on the US layout, Latin-1 ones that are not, CJK and one outside the BMP.
    const QString text = QStringLiteral("Héllo wörld ñ 日本 😀 a/B?");
    ASSERT_TRUE(events.typeText(text + u'\n')); // Return accepts the dialog

    EXPECT_EQ(dialog.finish(), text + u'\n');
    EXPECT_EQ(keyboardMapping(), mappingBefore);
}

TEST(X11KeyEvents, TypesTabAndLineBreaksAsKeys)
{
    X11KeyEvents events;
    QPlainTextEdit editor;
    editor.setTabChangesFocus(false);
    ASSERT_TRUE(showActive(editor));

    ASSERT_TRUE(events.typeText(QStringLiteral("tab\there\nline\r\nend")));

    EXPECT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("tab\there\nline\nend"); }))
        << qPrintable(editor.toPlainText());
}

TEST(X11KeyEvents, PostsKeyStrokesWithTranslatedModifiers)
{
    using namespace ModifierFlags;
    struct Case
    {
        int keyCode;
        quint64 flags;
        KeyRecorder::Press expected;
    };
    const Case cases[] = {
        {KeyCodes::V, Command, {Qt::Key_V, Qt::ControlModifier}},
        {KeyCodes::C, Command | Shift, {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier}},
        {KeyCodes::Tab, 0, {Qt::Key_Tab, Qt::NoModifier}},
        {KeyCodes::Delete, Option, {Qt::Key_Backspace, Qt::AltModifier}}, // openbox takes Alt-Escape
        {KeyCodes::LeftArrow, Control, {Qt::Key_Left, Qt::MetaModifier | Qt::KeypadModifier}},
        {122, 0, {Qt::Key_F1, Qt::NoModifier}},
    };
    X11KeyEvents events;
    KeyRecorder recorder;
    ASSERT_TRUE(showActive(recorder));
    for (const auto &[keyCode, flags, expected] : cases) {
        SCOPED_TRACE(keyCode);
        recorder.presses.clear();
        ASSERT_TRUE(events.postKeyStroke(keyCode, flags));
        ASSERT_TRUE(waitUntil([&] { return !recorder.presses.isEmpty(); }));
        EXPECT_EQ(recorder.presses.first().key, expected.key);
        // Arrow keys carry Qt's keypad bit on X11; compare the modifiers that matter.
        const auto mask = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
        EXPECT_EQ(recorder.presses.first().modifiers & mask, expected.modifiers & mask);
        // Everything pressed was released.
        EXPECT_EQ(events.currentModifierFlags(), 0u);
    }
    EXPECT_FALSE(events.postKeyStroke(KeyCodes::None, Command));
    EXPECT_FALSE(events.postKeyStroke(10, 0));
}

TEST(X11KeyEvents, ReportsHeldModifiersAndCapsLockButNotNumLock)
{
    X11KeyEvents events;
    struct Case
    {
        QString key;
        quint64 flags;
    };
    const Case held[] = {{QStringLiteral("shift"), ModifierFlags::Shift},
        {QStringLiteral("ctrl"), ModifierFlags::Command}, {QStringLiteral("alt"), ModifierFlags::Option},
        {QStringLiteral("super"), ModifierFlags::Control}};
    for (const auto &[key, flags] : held) {
        xdotool({QStringLiteral("keydown"), key});
        EXPECT_EQ(events.currentModifierFlags(), flags) << qPrintable(key);
        xdotool({QStringLiteral("keyup"), key});
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    EXPECT_EQ(events.currentModifierFlags(), 0u);
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    EXPECT_EQ(events.currentModifierFlags(), ModifierFlags::AlphaShift);
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")});
    EXPECT_EQ(events.currentModifierFlags(), 0u);
}

TEST(X11KeyEvents, TypingIgnoresALatchedCapsLock)
{
    X11KeyEvents events;
    QPlainTextEdit editor;
    ASSERT_TRUE(showActive(editor));
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    ASSERT_EQ(events.currentModifierFlags(), ModifierFlags::AlphaShift);

    ASSERT_TRUE(events.typeText(QStringLiteral("aB")));

    EXPECT_TRUE(waitUntil([&] { return editor.toPlainText() == QStringLiteral("aB"); }))
        << qPrintable(editor.toPlainText());
    EXPECT_EQ(events.currentModifierFlags(), ModifierFlags::AlphaShift); // locked again
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
}

TEST(X11KeyEvents, FindsKeysOfTheCurrentLayout)
{
    X11KeyEvents events;
    EXPECT_EQ(events.keyCodeForCharacter(u'v'), KeyCodes::V);
    EXPECT_EQ(events.keyCodeForCharacter(u'C'), KeyCodes::C);
    EXPECT_EQ(events.keyCodeForCharacter(u'/'), 44);
    EXPECT_EQ(events.keyCodeForCharacter(QChar(0x65e5)), KeyCodes::None);
    EXPECT_EQ(events.nameForKeyCode(KeyCodes::A), QStringLiteral("a"));
    EXPECT_EQ(events.nameForKeyCode(18), QStringLiteral("1"));
    EXPECT_EQ(events.nameForKeyCode(KeyCodes::Return), QString());
    EXPECT_EQ(events.nameForKeyCode(KeyCodes::None), QString());
}

/// Sets the display's layout with setxkbmap, and back to US at the end.
class Layout
{
public:
    explicit Layout(const QString &layouts) { EXPECT_TRUE(set(layouts)); }
    ~Layout()
    {
        lockGroup(0);
        set(QStringLiteral("us"));
    }
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;

    static bool set(const QString &layouts)
    {
        return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}) == 0;
    }
    /// Makes group \a group active, as a layout switcher does.
    static void lockGroup(unsigned group)
    {
        Display *display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XkbLockGroup(display, XkbUseCoreKbd, group);
        XSync(display, False);
        XCloseDisplay(display);
    }
};

// Names come from a copy of the keyboard kept between calls: it must follow
// a new layout and a switch of group, and on a US layout name every key as
// the fake does.
TEST(X11KeyEvents, KeyNamesFollowTheLayoutAndItsGroup)
{
    X11KeyEvents events;
    const FakeKeyEvents fake;
    for (int code = KeyCodes::None; code < 130; ++code)
        EXPECT_EQ(events.nameForKeyCode(code), fake.nameForKeyCode(code)) << code;

    const Layout layout(QStringLiteral("us,ru"));
    EXPECT_EQ(events.nameForKeyCode(KeyCodes::A), QStringLiteral("a"));
    Layout::lockGroup(1);
    EXPECT_TRUE(waitUntil([&] { return events.nameForKeyCode(KeyCodes::A).isEmpty(); }));
    EXPECT_EQ(events.nameForKeyCode(18), QStringLiteral("1"));
    EXPECT_EQ(events.keyCodeForCharacter(u'v'), KeyCodes::V); // a shortcut's key is in the other group
    Layout::lockGroup(0);
    EXPECT_TRUE(waitUntil([&] { return events.nameForKeyCode(KeyCodes::A) == QStringLiteral("a"); }));
    ASSERT_TRUE(Layout::set(QStringLiteral("ru")));
    EXPECT_TRUE(waitUntil([&] { return events.nameForKeyCode(KeyCodes::A).isEmpty(); }));
}

TEST(X11KeyEvents, WarpsAndClicks)
{
    X11KeyEvents events;
    QPushButton button(QStringLiteral("Click me"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(showActive(button));
    ASSERT_TRUE(waitUntil([&] { return button.mapToGlobal(QPoint(0, 0)) != QPoint(0, 0); }));

    ASSERT_TRUE(events.warpPointer(QPoint(5, 7)));
    EXPECT_EQ(events.pointerPosition(), QPoint(5, 7));

    const QPoint centre = button.mapToGlobal(button.rect().center());
    ASSERT_TRUE(events.clickAt(centre));
    EXPECT_EQ(events.pointerPosition(), centre);
    EXPECT_TRUE(waitUntil([&] { return clicks == 1; }));
}

} // namespace
