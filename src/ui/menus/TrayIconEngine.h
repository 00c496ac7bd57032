#pragma once

#include <QIconEngine>

namespace quillbox {

/// The tray icon, drawn at whatever size the tray asks for, so it stays
/// crisp at any scale. A clipboard with a dark outline and a light rim, so
/// it reads on light and dark panels alike. While capture is suspended a
/// pause badge covers its corner, and the icon blinks between that and a
/// faded copy of it.
class TrayIconEngine final : public QIconEngine
{
public:
    /// The preferences' variants: the plain icon, grayscale, black, yellow.
    enum class Variant { Standard, Grayscale, Black, Yellow };

    enum class State { Capturing, Suspended, SuspendedFaded };

    explicit TrayIconEngine(Variant variant, State state = State::Capturing);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    [[nodiscard]] QIconEngine *clone() const override;
    [[nodiscard]] QString key() const override;

    /// The variant the preferences choose: grayscale, else black, else yellow, else the plain one.
    [[nodiscard]] static Variant variantFor(bool grayscale, bool black, bool yellow);

private:
    Variant m_variant;
    State m_state;
};

} // namespace quillbox
