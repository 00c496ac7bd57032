#pragma once

#include <QWidget>

#include <functional>

namespace quillbox {

/// The window that dialogs belong to while it is shown. The preferences
/// window stays on top, so a dialog of its flows that belonged to no window
/// opened behind it; one that belongs to it is kept above it.
class DialogOwner
{
public:
    /// Answers the owner's window, or null when there is none.
    using Source = std::function<QWidget *()>;

    void setSource(Source source) { m_source = std::move(source); }
    /// The owner's window while it is shown, else null (the dialog stands alone).
    [[nodiscard]] QWidget *window() const
    {
        QWidget *window = m_source ? m_source() : nullptr;
        return window != nullptr && window->isVisible() ? window : nullptr;
    }

private:
    Source m_source;
};

} // namespace quillbox
