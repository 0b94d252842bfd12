// Writes a picture's pixels as the program shows them, ready to use without decoding: 32-bit RGB
// (0xffRRGGBB in the machine's byte order), row after row, nothing else.
//
// usage: raw_pixels PICTURE OUTPUT
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE OUTPUT\n", argv[0]);
        return 2;
    }
    const QImage picture = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "raw_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    QFile output(QString::fromLocal8Bit(argv[2]));
    bool written = output.open(QIODevice::WriteOnly);
    for (int row = 0; written && row < picture.height(); ++row)
        written = output.write(reinterpret_cast<const char *>(picture.constScanLine(row)), picture.width() * 4)
                  == picture.width() * 4;
    if (!written || !output.flush()) {
        std::fprintf(stderr, "raw_pixels: cannot write %s\n", argv[2]);
        output.remove();
        return 1;
    }
    return 0;
}
