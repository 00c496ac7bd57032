#pragma once

#include "core/recognition/MatchType.h"
#include "core/recognition/RecognitionFacts.h"

namespace quillbox {

/// One entry of the recognition table: a POSIX extended regular expression
/// (compiled without sub-matches) and the type a match yields.
struct RecognitionPattern
{
    const char *name; ///< for log lines
    const char *pattern; ///< UTF-8 bytes, passed to regcomp as written
    bool newlineSensitive; ///< adds REG_NEWLINE: "^"/"$" at every line, "." stops at a line feed
    MatchType type;
    /// A cheap test that may rule the pattern out: false only for texts the
    /// pattern certainly does not match, so the regex engine is spared them;
    /// true means "maybe". Never false for a text the pattern matches. None:
    /// the pattern always runs.
    bool (*mayMatch)(const RecognitionFacts &facts) = nullptr;
    /// A cheap test that is true only for texts the pattern certainly
    /// matches, so a huge text of that kind skips the regex run. None: the
    /// regex engine decides.
    bool (*mustMatch)(const RecognitionFacts &facts) = nullptr;
};

} // namespace quillbox
