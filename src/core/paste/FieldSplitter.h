#pragma once

#include "core/paste/FieldCharacterSet.h"
#include "core/paste/PasteStep.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox::FieldSplitter {

// Split pastes spread a clipboard's plain text over the input fields of a
// form in another application. These functions only plan the keystrokes; the
// paste engine plays the steps. Text is walked by code point, so a surrogate
// pair is never cut in two.

/// The maximal runs of \a set in \a text, in order.
[[nodiscard]] QStringList fieldsOfCharacterSet(FieldCharacterSet set, const QString &text);

/// Separately: every field pasted on its own with a Tab between two fields,
/// none after the last, nothing at all when there is no field. Together: the
/// fields joined into one paste, which is empty when there is no field.
[[nodiscard]] PasteSteps pasteFieldsOfCharacterSet(FieldCharacterSet set, const QString &text, bool together);

/// Fills the fields of an address form: the first two lines (three with
/// \a fourLines), a Tab, then the city, state and postal code of the next
/// line, with a Tab between every two parts. A three-line address thus leaves
/// one field empty before the city. A part that is not found is pasted as an
/// empty text so that the later parts still land in their own fields.
///
/// The city runs up to the first comma of its line (up to the first space when
/// the line has none), so a city of several words stays whole; the postal code
/// is the run of digits and hyphens that ends the line and the state is what
/// lies between.
[[nodiscard]] PasteSteps addressPaste(const QString &text, bool fourLines);

/// The split paste that \a functionName asks for on a clipboard of
/// \a matchType: names beginning with "Paste As Separate" paste fields
/// separately (digits for numbers, alphanumerics for hyphenated fields, words
/// for words), names ending with "Together" join them (numbers and hyphenated
/// fields), names ending with "Address" fill an address (four lines for match
/// type 6). An empty list means the name is a split paste that does not fit
/// this clipboard, so nothing is pasted; std::nullopt means the name is not a
/// split paste at all.
[[nodiscard]] std::optional<PasteSteps> splitPasteForFunction(
    const QString &functionName, int matchType, const QString &text);

} // namespace quillbox::FieldSplitter
