/*
 * Carries out a named function on a found clipboard. Opening a URL returns early; the other
 * functions first activate the front application and wait for the modifier keys, then paste or
 * type. All of these but the plain paste end in writeBack(), which puts the found clipboard itself
 * on the pasteboard.
 */
#include "core/search/FoundClipboardFunctions.h"

#include "core/functions/FunctionNames.h"
#include "core/paste/FieldSplitter.h"
#include "core/paste/PasteEngine.h"
#include "core/search/SearchLog.h"
#include "core/search/SearchMatch.h"
#include "core/store/StoreFiles.h"
#include "core/url/UrlFunctions.h"

namespace quillbox {

namespace Names = FunctionNames;

FoundClipboardFunctions::FoundClipboardFunctions(PasteEngine &engine, StoreFiles &files)
    : m_engine(engine)
    , m_files(files)
{ }

bool FoundClipboardFunctions::perform(const SearchMatch &found, const QString &function)
{
    if (function == Names::GoToUrl) {
        // Without a URL handler nothing is opened, yet the result is true: it tells whether the
        // function name is known, not whether the function succeeded.
        if (m_urls)
            m_urls->gotoURLInClipboard(found.clipboard);
        return true;
    }
    m_engine.activateFrontApplication();
    m_engine.waitForModifierRelease(true);
    const int matchType = found.clipboard.matchType();
    const QString text = PasteEngine::plainTextForItem(found.clipboard);

    if (function == Names::PasteAsTinyUrl) {
        if (const std::optional<QString> shortUrl = m_urls ? m_urls->shortenedURL(text) : std::nullopt)
            m_engine.pasteString(*shortUrl);
        else
            qCInfo(lcSearch) << "the URL service gave no short URL; nothing pasted";
        writeBack(found);
        return true;
    }
    if (function == Names::PasteAsIs || function == Names::Paste) {
        // A copy, because found is const and the items are loaded into the record.
        ClipboardEntry record = found.clipboard;
        // Its items live in its own set's folder, which need not be current.
        m_files.getItemsFromPathIfNeeded(record, found.setFolder);
        m_engine.pasteItem(record);
        return true;
    }
    bool known = true;
    if (function == Names::TypeAsUnformattedText) {
        m_engine.typeString(text);
    } else if (function == Names::PasteAsUnformattedText) {
        m_engine.pasteString(text);
    } else if (const std::optional<PasteSteps> steps =
                   FieldSplitter::splitPasteForFunction(function, matchType, text)) {
        m_engine.playSteps(*steps);
    } else {
        // An unknown name pastes nothing but still reaches writeBack().
        qCInfo(lcSearch) << "no search function" << function;
        known = false;
    }
    writeBack(found);
    return known;
}

void FoundClipboardFunctions::writeBack(const SearchMatch &found)
{
    ClipboardEntry record = found.clipboard;
    // The order matters: the items are loaded into the record before record.items() is read. If
    // either loading or setting them fails, the plain text goes on the pasteboard instead.
    if (!(m_files.getItemsFromPathIfNeeded(record, found.setFolder) && m_engine.setClipboardFromArray(record.items())))
        m_engine.setClipboardString(PasteEngine::plainTextForItem(record));
}

} // namespace quillbox
