/*
 * Runs the note window from opening to saving and pasting. Opening fills in the set names and any
 * note kept back earlier; closing reads the note out, clears the window's text, hands the note to
 * the saver and tells the user when it was not kept or not locked. A paste happens one turn of the
 * event loop later, with the text waiting in a member until then. The chosen set is held by both
 * the set manager and the preferences, which are brought into line at each opening.
 */
#include "app/NotesController.h"

#include "app/AppLog.h"
#include "app/DialogPresenter.h"
#include "app/GridController.h"
#include "core/notes/NoteSaver.h"
#include "core/notes/PasswordGenerator.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/notes/NoteWindow.h"

#include <QLineEdit>
#include <QTimer>

namespace quillbox {

namespace {

const QString kNoteSetKey = QString(PreferenceKeys::noteClipboardSetsCurrentName);

} // namespace

NotesController::NotesController(ClipboardSetManager &sets, ClipboardCapture &capture, PasteEngine &engine,
    ClipboardDispatcher &dispatcher, const PreferenceValues &values, VXPrefs &prefs, StartupDialogs &dialogs,
    GridController *grid, DialogPresenter &presenter, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_engine(engine)
    , m_values(values)
    , m_prefs(prefs)
    , m_dialogs(dialogs)
    , m_grid(grid)
    , m_saver(std::make_unique<NoteSaver>(sets, capture, engine, dispatcher))
    , m_window(std::make_unique<NoteWindow>())
    , m_presenter(presenter)
{
    // Cancel, Save and Save and Paste all end in finishEnterNote(), told apart by the result code.
    connect(m_window.get(), &QDialog::finished, this, &NotesController::finishEnterNote);
    connect(m_window.get(), &NoteWindow::passwordRequested, this, &NotesController::generateRandomPassword);
    connect(m_window.get(), &NoteWindow::setChosen, this, &NotesController::clipboardSetChosenFromCreateNote);
}

NotesController::~NotesController() = default;

void NotesController::displayEnterNoteDialog()
{
    // An open window is just brought to the front. Preparing it again would disturb a note being
    // typed.
    if (m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    QStringList sets;
    if (m_values.saveClipboards) {
        for (const ClipboardSet &set : m_sets.gClipboardSets())
            sets.append(set.name);
    }
    // With fewer than two sets there is nothing to choose, so the window gets an empty list, as it
    // does when saving is off.
    m_window->prepare(sets.size() >= 2 ? sets : QStringList(), rememberedSet());
    // A note that found no room comes back as it was, to be saved again.
    if (m_keptNote) {
        // The exchange empties the slot, so a kept note comes back at one opening and not again at
        // the next.
        const NoteSaver::Note kept = *std::exchange(m_keptNote, std::nullopt);
        m_window->setNoteText(kept.text);
        m_window->labelField()->setText(kept.label);
        m_window->setLocked(kept.locked);
    }
    m_presenter.present(*m_window);
}

void NotesController::clipboardSetChosenFromCreateNote(const QString &name)
{
    m_sets.setNoteClipboardSetsCurrentName(name);
    // At once: the sets information is written later, and a run that ends
    // without an orderly quit would lose the choice.
    m_prefs.setObject(name, kNoteSetKey);
    m_prefs.synchronize();
}

QString NotesController::rememberedSet()
{
    // The preferences win when they hold a choice, as they are written at once while the manager's
    // copy may be older after a run that ended abruptly.
    QString name = m_sets.noteClipboardSetsCurrentName();
    if (m_prefs.contains(kNoteSetKey))
        name = m_prefs.objectForKey(kNoteSetKey).toString();
    // A set deleted since is forgotten.
    if (!name.isEmpty() && m_sets.clipboardSetForName(name) == nullptr)
        name.clear();
    // The manager is told just of a real change, such as a deleted set turning into the empty
    // name, which stands for the current set.
    if (name != m_sets.noteClipboardSetsCurrentName())
        m_sets.setNoteClipboardSetsCurrentName(name);
    return name;
}

void NotesController::generateRandomPassword(int tag)
{
    // A tag that stands for no kind of password is ignored, and the note stays as it is.
    const std::optional<PasswordGenerator::Request> request = PasswordGenerator::requestForTag(tag);
    if (!request)
        return;
    QByteArray password = PasswordGenerator::GeneratePassword(request->length, request->symbols);
    if (password.isEmpty()) {
        m_dialogs.inform(QStringLiteral("No password was made"),
            QStringLiteral("The system's random source failed, so Quillbox made no password."), [] {});
        return;
    }
    m_window->takePassword(QString::fromLatin1(password));
    // The window has the password now, so the characters in this buffer are overwritten before it
    // is released.
    password.fill('\0');
}

void NotesController::finishEnterNote(int result)
{
    // All fields are read before the text is cleared below; the saver and a possible paste work
    // from this copy.
    NoteSaver::Note note;
    note.text = m_window->noteText();
    note.label = m_window->label();
    note.locked = m_window->isLocked();
    note.setName = m_window->chosenSet();
    // A note may be a password: nothing of it stays in the window.
    m_window->setNoteText(QString());

    // After a cancel this value stays, and no branch below has a message for it.
    NoteSaver::Result saved = NoteSaver::Result::Empty;
    if (result != QDialog::Rejected)
        saved = m_saver->saveNote(note);
    if (saved == NoteSaver::Result::Declined) {
        m_dialogs.inform(QStringLiteral("The note was not saved"),
            QStringLiteral("Quillbox did not keep the note as a clipboard: the clipboard refused it, or a setting "
                           "keeps such clipboards out (the size limit, an application rule)."),
            [] {});
    } else if (saved == NoteSaver::Result::FullOfLocked) {
        // Told once, here, in place of the set manager's alert about a copied clipboard.
        m_keptNote = note;
        m_dialogs.inform(QStringLiteral("Clipboards full of locked clipboards."),
            QStringLiteral("Clipboard not saved: every clipboard of the set \"%1\" is locked, so the note has no "
                           "place.  Unlock a clipboard of that set and open the note window again, or choose another "
                           "set there: the window keeps the note.")
                .arg(setOf(note)),
            [] {});
    } else if (saved == NoteSaver::Result::SavedUnlocked) {
        // Unlocked, the note (a password, say) would be trimmed away in time: the user must know.
        m_dialogs.inform(QStringLiteral("The note was not locked"),
            QStringLiteral("Every other clipboard of the set \"%1\" is locked, and one place always stays unlocked "
                           "for new clipboards, so Quillbox saved the note without locking it.  Unlock a clipboard "
                           "of that set to lock the note.")
                .arg(setOf(note)),
            [] {});
    }
    // The new clipboard should show in a grid that is open. The grid is optional, so the pointer
    // may be null.
    if (m_grid)
        m_grid->refreshIfShown();
    // A note saved without its lock is in the set all the same and may be pasted. Save and Paste
    // on a set full of locked clipboards pastes nothing: the note is kept and the window closes as
    // after a plain Save.
    const bool pasteable = saved == NoteSaver::Result::Saved || saved == NoteSaver::Result::SavedUnlocked;
    if (result == NoteWindow::SaveAndPaste && pasteable) {
        m_noteToPaste = note.text;
        // Noted before the window is dismissed, so that the engine still knows about the grid when
        // pasteNote() runs.
        m_engine.setPasteingNoteWithGridDisplayed(m_engine.gridDisplayed());
        m_presenter.dismissed(true);
        // Once the window has gone, so the keystroke reaches the application.
        QTimer::singleShot(0, this, &NotesController::pasteNote);
        return;
    }
    m_presenter.dismissed();
}

bool NotesController::savingNote() const
{
    return m_saver->saving();
}

QString NotesController::setOf(const NoteSaver::Note &note) const
{
    // A name that matches no set, as when none was chosen, means the current set, so messages name
    // the set really meant.
    return m_sets.clipboardSetForName(note.setName) != nullptr ? note.setName : m_sets.clipboardSetsCurrentName();
}

void NotesController::pasteNote()
{
    // The order matters: the application must be in front before the text is pasted, the grid
    // comes back after that, and the mark about the grid is cleared once it has been used. The
    // presenter is told last that the paste is over.
    m_engine.activateFrontApplication();
    // Taking the text out by exchange leaves nothing of the note in the member.
    m_engine.pasteString(std::exchange(m_noteToPaste, QString()));
    m_engine.restoreGridWindowIfNeededAndTab(false);
    m_engine.setPasteingNoteWithGridDisplayed(false);
    m_presenter.endAfterPaste();
    qCInfo(lcApp) << "pasted a note";
}

} // namespace quillbox
