#pragma once

#include "core/search/SearchOptions.h"
#include "core/search/TextFinder.h"

#include <optional>

namespace quillbox {

class ClipboardEntry;

/// Looks for one search text in clipboards: in the plain text of a text
/// clipboard when searching text, else in its label when searching labels.
/// Built once per search; safe to use from one thread at a time.
class ClipboardMatcher
{
public:
    struct Hit
    {
        bool inText = false;
        qsizetype start = 0;
        qsizetype length = 0;
    };

    explicit ClipboardMatcher(const SearchOptions &options);

    /// Where \a clipboard matches; std::nullopt when it does not, and always
    /// for an empty search text.
    [[nodiscard]] std::optional<Hit> match(const ClipboardEntry &clipboard) const;

    /// The text of \a clipboard that is searched; nullptr for an image.
    [[nodiscard]] static const QString *searchedText(const ClipboardEntry &clipboard);

private:
    SearchOptions m_options;
    TextFinder m_finder;
};

} // namespace quillbox
