#pragma once

#include <QString>

namespace quillbox {

/// What a search looks for and where.
struct SearchOptions
{
    QString searchFor;
    bool searchLabel = true; ///< look in the clipboards' labels
    bool searchText = true; ///< look in the text of text clipboards
    bool searchCaseSensitive = false;

    friend bool operator==(const SearchOptions &, const SearchOptions &) = default;
};

} // namespace quillbox
