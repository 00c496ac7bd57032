#pragma once

#include <QString>

namespace quillbox {

/// One entry of a menu that lists the sets: what a QMenu, a pop-up or the
/// tray builds an action from. An empty setName marks a fixed entry
/// ("Clipboards", "Not Specified").
struct SetMenuEntry
{
    QString title;
    QString setName;
    bool checked = false;
    bool enabled = true;

    friend bool operator==(const SetMenuEntry &, const SetMenuEntry &) = default;
};

} // namespace quillbox
