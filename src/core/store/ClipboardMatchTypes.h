#pragma once

#include "core/recognition/MatchTypeRecount.h"
#include "core/store/ClipboardSetManager.h"

namespace quillbox {

/// Recounts the locked records of \a clipboards and classifies their text
/// again (a set loaded from disk may have been recognised by an older table).
/// Files and non-text records keep their codes.
MatchTypeRecount countLockedClipboardsAndRecomputeMatchTypes(
    const ContentRecognizer &recognizer, ClipboardList &clipboards);

} // namespace quillbox
