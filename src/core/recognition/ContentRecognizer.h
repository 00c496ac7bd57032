#pragma once

#include "core/recognition/MatchType.h"
#include "core/recognition/RecognitionFacts.h"
#include "core/recognition/RecognitionPattern.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <span>

namespace quillbox {

/// Classifies clipboard text by the first of an ordered list of patterns that
/// matches it (`smartPasteMatches`). Built once at start-up and then read-only;
/// matching does not depend on the process locale.
class ContentRecognizer
{
public:
    /// Whether a caption is wanted for a record showing text or an image.
    enum class DisplayKind { Text, Image };

    /// The built-in table, in the order that decides between overlapping patterns.
    [[nodiscard]] static std::span<const RecognitionPattern> smartPastePatterns();

    /// Whether patterns' mayMatch tests run before the regex engine. They never
    /// change a result, only its cost; Disabled exists to prove exactly that.
    enum class PreCheck { Enabled, Disabled };

    /// Compiles smartPastePatterns().
    ContentRecognizer();
    /// Compiles \a patterns, in order. A pattern that does not compile is
    /// logged and left out; the others still work.
    explicit ContentRecognizer(std::span<const RecognitionPattern> patterns, PreCheck preCheck = PreCheck::Enabled);
    ~ContentRecognizer();
    Q_DISABLE_COPY_MOVE(ContentRecognizer)

    /// How many patterns compiled.
    [[nodiscard]] qsizetype compiledPatternCount() const;

    /// The type of the first pattern that matches anywhere in \a text,
    /// MatchType::PlainText when none does. The text is matched as given (no
    /// trimming) and, like a C string, up to its first NUL character.
    [[nodiscard]] MatchType matchTypeForString(const QString &text) const;

    /// As matchTypeForString(), for the text's UTF-8 bytes; \a utf8 owns its
    /// data (QByteArray keeps it NUL-terminated, which the matcher needs).
    [[nodiscard]] MatchType matchTypeForUtf8(const QByteArray &utf8) const;

    /// The type capture stores for a plain-string clipboard: only a clipboard of
    /// exactly one pasteboard item is matched; several items are plain text.
    /// \a decodedFrom, when given, holds the bytes \a text was decoded from
    /// with QString::fromUtf8; they are matched directly where they encode the
    /// text exactly, which spares a large text its re-encoding.
    [[nodiscard]] MatchType matchTypeForCapturedString(
        const QString &text, qsizetype itemCount, const QByteArray &decodedFrom = {}) const;

    /// Whether a record stored with \a storedCode is classified again when its
    /// set becomes current: text codes are, files and non-text never are.
    [[nodiscard]] static bool isRecomputable(qint64 storedCode) { return storedCode > 0; }

    /// The type a record stored with \a storedCode should now carry for its
    /// plain text \a plainText, or std::nullopt when the stored code stands
    /// (not recomputable, or unchanged).
    [[nodiscard]] std::optional<MatchType> recomputedMatchType(qint64 storedCode, const QString &plainText) const;

    /// The caveat the hover preview shows for a record of \a type whose
    /// display item is \a display; empty for types without one.
    [[nodiscard]] static QString recognitionCaveat(MatchType type, DisplayKind display);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillbox
