#pragma once

#include <QCborMap>
#include <QString>

#include <optional>

namespace quillbox {

/// One set's entry in the sets information: its name, options and the
/// state remembered for it. Keys the program does not know are kept, so a
/// newer program's additions survive an older one's write.
struct ClipboardSet
{
    static constexpr int kMaxAutoDeleteOption = 6;

    QString name; ///< "Name"; "Main" always exists
    int autoDeleteOption = 0; ///< "AutoDeleteOption", 0 (off) to 6
    bool setLocked = false; ///< "setLocked"
    QString searchField; ///< "searchField"
    std::optional<quint64> lastID; ///< "ID": the last auto-delete identifier handed out
    QCborMap unknownKeys;

    [[nodiscard]] static ClipboardSet named(const QString &name);
    /// Nothing when \a map has no text "Name"; other keys of the wrong type
    /// read as absent and out-of-range options as 0.
    [[nodiscard]] static std::optional<ClipboardSet> fromCbor(const QCborMap &map);
    [[nodiscard]] QCborMap toCbor() const;

    friend bool operator==(const ClipboardSet &, const ClipboardSet &) = default;
};

} // namespace quillbox
