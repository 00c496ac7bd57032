#include "core/capture/PngPreview.h"

#include "core/capture/CaptureLog.h"

#include <QImageReader>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace quillbox {

namespace {

constexpr std::size_t SignatureSize = 8;

struct Source
{
    const unsigned char *data;
    std::size_t size;
    std::size_t offset;
};

// libpng reports errors by longjmp back to the setjmp in decode(), through
// these callbacks and libpng's own C frames: none of them may hold anything
// that needs destroying.
void readFromMemory(png_structp png, png_bytep out, std::size_t length)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

[[noreturn]] void fail(png_structp png, png_const_charp message)
{
    qCDebug(lcCapture) << "PNG preview:" << message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

/// Row-by-row area averaging: each source pixel adds to exactly one output
/// pixel, in sums of alpha-weighted colour.
class Decoder
{
public:
    Decoder(const QByteArray &png, QSize bound)
        : m_source {reinterpret_cast<const unsigned char *>(png.constData()), static_cast<std::size_t>(png.size()), 0}
        , m_bound(bound)
    { }

    std::optional<QImage> decode()
    {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignoreWarning);
        if (png == nullptr)
            return std::nullopt;
        png_infop info = png_create_info_struct(png);
        if (info == nullptr) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            return std::nullopt;
        }
        // Everything that changes after this point lives in this object, not
        // in locals that a longjmp could leave stale.
        if (setjmp(png_jmpbuf(png)) != 0) {
            png_destroy_read_struct(&png, &info, nullptr);
            return std::nullopt;
        }
        const bool decoded = readRows(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        if (!decoded)
            return std::nullopt;
        return std::move(m_image);
    }

private:
    bool readRows(png_structp png, png_infop info)
    {
        png_set_read_fn(png, &m_source, readFromMemory);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
            return false;
        if (width <= static_cast<png_uint_32>(m_bound.width()) && height <= static_cast<png_uint_32>(m_bound.height()))
            return false;
        // Rows are streamed, but a picture Qt would refuse to allocate is
        // refused here too, and with it the time to decode it.
        const quint64 limit = quint64(QImageReader::allocationLimit()) * 1024 * 1024;
        if (limit != 0 && quint64(width) * height * 4 > limit)
            return false;

        const bool transparent =
            (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        // Every form becomes 8-bit RGBA.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
            return false;

        const QSize out = QSize(static_cast<int>(width), static_cast<int>(height))
                              .scaled(m_bound, Qt::KeepAspectRatio)
                              .expandedTo(QSize(1, 1));
        const auto outWidth = static_cast<std::size_t>(out.width());
        const auto outHeight = static_cast<quint64>(out.height());
        m_image = QImage(out, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (m_image.isNull())
            return false;
        m_column.resize(width);
        m_columnWidth.assign(outWidth, 0);
        for (png_uint_32 x = 0; x < width; ++x) {
            m_column[x] = static_cast<quint32>(quint64(x) * outWidth / width);
            ++m_columnWidth[m_column[x]];
        }
        m_row.resize(std::size_t(width) * 4);
        m_sums.assign(outWidth * 4, 0);

        quint64 rowsInSums = 0;
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, m_row.data(), nullptr);
            addRow(width);
            ++rowsInSums;
            const quint64 outY = quint64(y) * outHeight / height;
            const bool lastOfOutputRow = y + 1 == height || quint64(y + 1) * outHeight / height != outY;
            if (lastOfOutputRow) {
                writeRow(static_cast<int>(outY), rowsInSums);
                rowsInSums = 0;
            }
        }
        return true;
    }

    void addRow(png_uint_32 width)
    {
        const unsigned char *pixel = m_row.data();
        for (png_uint_32 x = 0; x < width; ++x, pixel += 4) {
            quint64 *sum = &m_sums[std::size_t(m_column[x]) * 4];
            const unsigned alpha = pixel[3];
            sum[0] += pixel[0] * alpha;
            sum[1] += pixel[1] * alpha;
            sum[2] += pixel[2] * alpha;
            sum[3] += alpha;
        }
    }

    void writeRow(int y, quint64 rows)
    {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (std::size_t x = 0; x < m_columnWidth.size(); ++x) {
            quint64 *sum = &m_sums[x * 4];
            const quint64 count = m_columnWidth[x] * rows;
            // Premultiplied colour: sum / (255 * count), rounded; it never
            // exceeds the alpha, sum[3] / count, rounded the same way.
            const auto colour = [count](quint64 weighted) {
                return static_cast<int>((weighted + 255 * count / 2) / (255 * count));
            };
            line[x] =
                qRgba(colour(sum[0]), colour(sum[1]), colour(sum[2]), static_cast<int>((sum[3] + count / 2) / count));
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
    }

    Source m_source;
    QSize m_bound;
    QImage m_image;
    std::vector<quint32> m_column; // output column of each source column
    std::vector<quint64> m_columnWidth; // source columns in each output column
    std::vector<unsigned char> m_row;
    std::vector<quint64> m_sums;
};

} // namespace

bool PngPreview::isPng(const QByteArray &data)
{
    return data.size() >= qsizetype(SignatureSize) &&
        png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, SignatureSize) == 0;
}

std::optional<QImage> PngPreview::scaledToFit(const QByteArray &png, QSize bound)
{
    if (!isPng(png) || bound.isEmpty())
        return std::nullopt;
    Decoder decoder(png, bound);
    return decoder.decode();
}

} // namespace quillbox
