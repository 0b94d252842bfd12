// Writes a picture's pixels as the program shows them, packed: 32-bit RGB (0xffRRGGBB in the
// machine's byte order), row after row, as one Zstandard frame. The program unpacks the rows as
// it shows them; the Earth's picture is mostly black field, which packs to almost nothing.
//
// usage: packed_pixels PICTURE OUTPUT
#include <QFile>
#include <QImage>

#include <zstd.h>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE OUTPUT\n", argv[0]);
        return 2;
    }
    const QImage picture = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "packed_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    // 32-bit rows are never padded: the rows follow each other in the image's own memory.
    const std::size_t size = std::size_t(picture.sizeInBytes());
    std::vector<char> packed(ZSTD_compressBound(size));
    // A small window: the program unpacks a band of rows at a time, and the unpacker keeps a
    // window's worth of bytes besides. The picture's repeats lie close together anyway.
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> packer(ZSTD_createCCtx(), ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(packer.get(), ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(packer.get(), ZSTD_c_windowLog, 12);
    const std::size_t packedSize =
        ZSTD_compress2(packer.get(), packed.data(), packed.size(), picture.constBits(), size);
    if (ZSTD_isError(packedSize)) {
        std::fprintf(stderr, "packed_pixels: cannot pack %s: %s\n", argv[1], ZSTD_getErrorName(packedSize));
        return 1;
    }
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(packed.data(), qint64(packedSize)) != qint64(packedSize)
        || !output.flush()) {
        std::fprintf(stderr, "packed_pixels: cannot write %s\n", argv[2]);
        output.remove();
        return 1;
    }
    return 0;
}
