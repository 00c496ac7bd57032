#pragma once

#include <functional>

class QWidget;

namespace quillbox {

class PasteEngine;

/// Our windows taking the keyboard where the window manager left it elsewhere.
namespace KeyWindow {

/// When \a window is not the active window, clicks its title bar (on the
/// screen it is on) through \a engine; \a focus then runs, while \a isShown
/// still holds.
void assure(PasteEngine &engine, QWidget &window, std::function<void()> focus, const std::function<bool()> &isShown);

} // namespace KeyWindow

} // namespace quillbox
