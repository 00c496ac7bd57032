/*
 * Decides whether a clipboard holds the search text, and where. match() tries the displayed text
 * first and turns to the label only without a hit there, so a clipboard that matches in both
 * reports its text position.
 */
#include "core/search/ClipboardMatcher.h"

#include "core/records/ClipboardEntry.h"

namespace quillbox {

ClipboardMatcher::ClipboardMatcher(const SearchOptions &options)
    : m_options(options)
    , m_finder(options.searchFor, options.searchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
{ }

const QString *ClipboardMatcher::searchedText(const ClipboardEntry &clipboard)
{
    const ClipboardEntry::DisplayItem &display = clipboard.displayItem();
    if (const auto *text = std::get_if<QString>(&display))
        return text;
    if (const auto *attributed = std::get_if<AttributedString>(&display))
        return &attributed->text();
    return nullptr;
}

std::optional<ClipboardMatcher::Hit> ClipboardMatcher::match(const ClipboardEntry &clipboard) const
{
    if (m_options.searchFor.isEmpty())
        return std::nullopt;
    if (m_options.searchText) {
        if (const QString *text = searchedText(clipboard)) {
            const qsizetype at = m_finder.indexIn(*text);
            // The length is that of the search text: "abc" found at 4 gives {true, 4, 3}.
            if (at >= 0)
                return Hit {true, at, m_options.searchFor.size()};
        }
    }
    // A label hit carries an empty range, as it has no place in the text.
    if (m_options.searchLabel && clipboard.hasLabel() && m_finder.indexIn(clipboard.label()) >= 0)
        return Hit {false, 0, 0};
    return std::nullopt;
}

} // namespace quillbox
