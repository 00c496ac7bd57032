#pragma once

#include <QLatin1StringView>
#include <QString>

namespace quillbox {

class PasteEngine;
class StoreFiles;
class UrlFunctions;
struct SearchMatch;

/// Carries out a function chosen on a clipboard the search found, which may
/// live in a set that is not current. Pastes go to the application in front;
/// unlike the grid's pastes they follow no application rule, no default
/// paste preference, and neither move nor delete the clipboard. Main thread.
class FoundClipboardFunctions
{
public:
    /// The dialog's own function: the found clipboard blinks in the grid.
    static constexpr QLatin1StringView ShowClipboardInGrid {"Show Clipboard in Grid"};

    FoundClipboardFunctions(PasteEngine &engine, StoreFiles &files);

    /// Where "Go To URL" and "Paste As TinyURL" go; without it they do nothing.
    void setUrlFunctions(UrlFunctions *urls) { m_urls = urls; }

    /// Pastes \a found with \a function ("Paste", "Paste As Is", the
    /// unformatted, typed, split and address pastes, "Paste As TinyURL"), or
    /// opens its URL ("Go To URL"). After a paste of its text rather than its
    /// items, the clipboard's items are put back on the pasteboard. Answers
    /// false for a function it does not carry out.
    bool perform(const SearchMatch &found, const QString &function);

private:
    /// Puts the found clipboard's items (its text when they cannot be read)
    /// on the pasteboard.
    void writeBack(const SearchMatch &found);

    PasteEngine &m_engine;
    StoreFiles &m_files;
    UrlFunctions *m_urls = nullptr;
};

} // namespace quillbox
