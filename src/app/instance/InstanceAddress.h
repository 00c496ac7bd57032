#pragma once

#include "platform/Paths.h"

#include <QString>

#include <optional>

namespace quillbox {

/// Where the one program of a user on a display can be found: a lock file
/// that the running program holds and a local socket it listens on, both in
/// a folder only the user can enter ($XDG_RUNTIME_DIR, else a private
/// folder in the user's state folder; see RuntimeFolder). Named after the display, so each
/// display of a user has a program of its own.
struct InstanceAddress
{
    QString lockPath;
    QString socketPath;

    /// The address for \a display ($DISPLAY); std::nullopt, with a log line,
    /// when there is no private folder for it.
    [[nodiscard]] static std::optional<InstanceAddress> forDisplay(const Paths &paths, const QString &display);
};

} // namespace quillbox
