#include "StoredPicture.h"

#include <QResource>

#include <zstd.h>

#include <algorithm>
#include <vector>

void StoredPictureRows::Unpacker::operator()(ZSTD_DCtx_s *context) const
{
    ZSTD_freeDCtx(context);
}

QByteArrayView StoredBytes(const QString &path)
{
    const QResource resource(path);
    // Packed by the build already, so stored as it is: the bytes lie in the program file, ready.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    // In the program's memory, so its size fits a size of that memory (32 bits in the browser).
    return QByteArrayView(resource.data(), static_cast<qsizetype>(resource.size()));
}

StoredPictureRows::StoredPictureRows(QByteArrayView packed, int side)
    : Context(ZSTD_createDCtx())
    , Packed(packed)
    , PictureSide(side)
    , Readable(Context != nullptr)
{
}

StoredPictureRows::~StoredPictureRows() = default;

std::size_t StoredPictureRows::ReadBytes(void *into, std::size_t bytes)
{
    ZSTD_outBuffer out{into, bytes, 0};
    while (Readable && out.pos < out.size) {
        ZSTD_inBuffer in{Packed.data(), std::size_t(Packed.size()), PackedRead};
        const std::size_t written = out.pos;
        const std::size_t result = ZSTD_decompressStream(Context.get(), &out, &in);
        const bool moved = in.pos != PackedRead || out.pos != written;
        PackedRead = in.pos;
        // An error, the end of the picture or data cut short: what was not read stays unread.
        if (ZSTD_isError(result) || result == 0 || !moved)
            Readable = false;
    }
    return out.pos;
}

void StoredPictureRows::Read(QImage &into, int rows)
{
    // 32-bit rows are never padded: an image as wide as the picture holds its rows back to back,
    // and unpacking them in one go costs less than row by row.
    Q_ASSERT(into.format() == QImage::Format_RGB32 && into.width() == PictureSide && into.height() >= rows);
    auto *pixels = reinterpret_cast<QRgb *>(into.bits());
    const std::size_t count = std::size_t(rows) * std::size_t(PictureSide);
    const std::size_t read = ReadBytes(pixels, count * sizeof(QRgb)) / sizeof(QRgb);
    std::fill(pixels + read, pixels + count, qRgb(0, 0, 0));
}

void StoredPictureRows::Skip(int rows)
{
    std::vector<QRgb> line(static_cast<std::size_t>(PictureSide));
    for (int row = 0; row < rows && Readable; ++row)
        ReadBytes(line.data(), line.size() * sizeof(QRgb));
}

QImage StoredPicture(const QString &resourcePath, int side)
{
    QImage picture(side, side, QImage::Format_RGB32);
    StoredPictureRows(StoredBytes(resourcePath), side).Read(picture, side);
    return picture;
}
