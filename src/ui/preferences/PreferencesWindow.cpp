/*
 * Builds the tabbed window around one shared model and keeps its five panes in step with it. An
 * edit in a pane goes to the model, whose changed() signal runs refresh() over those panes. The
 * close button, Escape and the title bar all end in closeRequested(), and nothing here hides the
 * window in answer. Whether the window stays on top is kept in the native window once there is
 * one, and in the widget's flags before that.
 */
#include "ui/preferences/PreferencesWindow.h"

#include "ui/base/DialogFit.h"
#include "ui/preferences/BasicPane.h"
#include "ui/preferences/HotKeysPane.h"
#include "ui/preferences/KeyModifiersPane.h"
#include "ui/preferences/PastingPane.h"
#include "ui/preferences/PreferencesModel.h"
#include "ui/preferences/TrayPane.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace quillbox {

PreferencesWindow::PreferencesWindow(PreferencesModel &model, const KeyEvents &keyEvents, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_model(model)
{
    setObjectName(QStringLiteral("preferencesWindow"));
    setWindowTitle(tr("Quillbox Preferences"));
    auto *layout = new QVBoxLayout(this);

    m_tabs = new QTabWidget(this);
    // The panes belong to the Qt parent tree, which deletes them; the members are plain pointers
    // for refresh() to use.
    m_basic = new BasicPane(model, m_tabs);
    m_tray = new TrayPane(model, m_tabs);
    m_pasting = new PastingPane(model, m_tabs);
    m_hotKeys = new HotKeysPane(model, keyEvents, m_tabs);
    m_keyModifiers = new KeyModifiersPane(model, m_tabs);
    m_tabs->addTab(m_basic, tr("&Basic"));
    m_tabs->addTab(m_tray, tr("&Tray"));
    m_tabs->addTab(m_pasting, tr("&Pasting"));
    m_tabs->addTab(m_hotKeys, tr("&Hotkeys"));
    m_tabs->addTab(m_keyModifiers, tr("&Key Modifiers"));
    layout->addWidget(m_tabs);
    // Opening the Hotkeys tab puts the keyboard on the grid's hotkey, after
    // the tab widget moved it off the page it hid.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Compares the page and not its index, so the check holds wherever the tab stands.
        if (m_tabs->widget(index) == m_hotKeys)
            m_hotKeys->focusFirstRecorder();
    });

    auto *bottom = new QHBoxLayout;
    auto *version = new QLabel(tr("Version %1").arg(QCoreApplication::applicationVersion()), this);
    version->setObjectName(QStringLiteral("version"));
    bottom->addWidget(version);
    bottom->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesWindow::closeRequested);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // refresh() dereferences every pane member, so this follows their creation.
    connect(&m_model, &PreferencesModel::changed, this, &PreferencesWindow::refresh);
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::addPane(QWidget *pane, const QString &title)
{
    // A pane added here is not among those refresh() calls, so it has to follow the model by
    // itself.
    m_tabs->addTab(pane, title);
}

void PreferencesWindow::refresh()
{
    m_basic->refresh();
    m_tray->refresh();
    m_pasting->refresh();
    m_hotKeys->refresh();
    m_keyModifiers->refresh();
}

void PreferencesWindow::display()
{
    // Filled before show(), so the window never appears with old values.
    refresh();
    m_tabs->setCurrentIndex(0);
    show();
    // After show() the native window exists, so the flag is set there and the widget is not hidden
    // again.
    setFloating(true);
    raise();
    activateWindow();
}

void PreferencesWindow::setFloating(bool floating)
{
    // Through the native window: changing a shown widget's flags would hide it.
    if (QWindow *handle = windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, floating);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, floating);
}

bool PreferencesWindow::isFloating() const
{
    // Once there is a native window, setFloating() changes only its flags, and the widget's own
    // may be out of date.
    const QWindow *handle = windowHandle();
    return handle ? handle->flags().testFlag(Qt::WindowStaysOnTopHint)
                  : windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void PreferencesWindow::changeEvent(QEvent *event)
{
    // This event comes on losing activation as well as on gaining it; isActiveWindow() keeps only
    // the gain, so a window that stopped floating stays so until the user returns.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isFloating())
        setFloating(true);
    QWidget::changeEvent(event);
}

void PreferencesWindow::promptWith(const QString &title, const QString &text)
{
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("preferencesPrompt"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    DialogFit::fitMessageBox(*box);
    box->open();
}

void PreferencesWindow::showCloseErrors(const QString &errors)
{
    // exec() returns only when the box is dismissed, so this one can live on the stack.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillbox Preferences Error"),
        QStringLiteral("You cannot save your preference changes until you correct the following errors:\n%1")
            .arg(errors),
        QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("preferencesError"));
    box.setWindowModality(Qt::WindowModal);
    DialogFit::fitMessageBox(box);
    box.exec();
}

// spontaneous() is true for a close from the window system, such as the title bar, and false for
// one the program makes with close().
void PreferencesWindow::closeEvent(QCloseEvent *event)
{
    // The program closing its windows as it quits (the session ends) must
    // not be refused, or it would never quit.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    // The owner hides the window once the values pass; a hide is no close.
    event->ignore();
    Q_EMIT closeRequested();
}

void PreferencesWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillbox
