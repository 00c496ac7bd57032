#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace quillbox {

/// Decodes a PNG picture straight to a reduced size, one row at a time, so
/// that a large picture is never held in memory at full size: for a big
/// screenshot, allocating and filling the full-size image is a large part of
/// what making its preview costs.
class PngPreview
{
public:
    /// Whether \a data starts with the PNG signature.
    [[nodiscard]] static bool isPng(const QByteArray &data);

    /// The picture in \a png scaled down to fit in \a bound, proportions
    /// kept, each pixel the alpha-weighted average of the pixels it covers.
    /// The image is ARGB32_Premultiplied when the picture has transparency,
    /// RGB32 otherwise. std::nullopt when \a png is not a PNG or is damaged,
    /// when it is interlaced (its rows come in passes), when it already fits
    /// in \a bound, or when it has more pixels than QImageReader's allocation
    /// limit allows; callers then decode it the ordinary way.
    [[nodiscard]] static std::optional<QImage> scaledToFit(const QByteArray &png, QSize bound);
};

} // namespace quillbox
