#pragma once

#include <QRect>
#include <QWidget>

namespace quillbox {

/// The sheet that covers the grid panel while clipboards are written to
/// another set. The program answers nothing meanwhile and the event loop does
/// not run until the sheet ends, so it is drawn before begin() returns.
class SavingSheet final : public QWidget
{
    Q_OBJECT

public:
    /// A hidden sheet over \a panel.
    explicit SavingSheet(QWidget *panel);

    /// The message the sheet shows.
    [[nodiscard]] static QString text();

    /// Dims the panel, shows the message hanging \a top pixels below the
    /// panel's top edge (under its title bar) and draws both at once.
    void begin(int top);
    void end();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_message;
};

} // namespace quillbox
