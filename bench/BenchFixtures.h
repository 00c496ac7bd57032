#pragma once

#include "platform/Clock.h"
#include "platform/SystemLog.h"

#include <QBuffer>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPainter>

namespace quillbox::bench {

/// A system log that drops every line: benchmarks measure, they do not report.
class NullLog final : public SystemLog
{
public:
    void write(Level, const QString &) override { }
};

/// A clock whose timers never fire, so no automatic deletion runs mid-measure.
class StillClock final : public Clock
{
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    TimerId scheduleAfter(std::chrono::seconds, Callback) override { return 0; }
    void cancel(TimerId) override { }
};

/// \a image as the bytes of a PNG file.
inline QByteArray pngBytes(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

/// A 160 × 80 PNG thumbnail that differs with \a seed.
inline QByteArray samplePicture(int seed)
{
    QImage image(160, 80, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 160, 220));
    QPainter painter(&image);
    painter.drawEllipse(10, 10, 60 + seed % 40, 50);
    painter.end();
    return pngBytes(image);
}

/// Counts the paints of the widgets it watches.
class PaintWatcher : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace quillbox::bench
