#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <cstddef>
#include <memory>

struct ZSTD_DCtx_s;

// A picture as the build stored it in the program file: its 32-bit RGB rows packed as one
// Zstandard frame. The rows are read in order, a band at a time, so that showing the picture needs
// no copy of it whole in memory; the Earth's picture is mostly black field and packs small.
class StoredPictureRows {
public:
    // The packed bytes of a square picture with sides of the given length, left where they lie.
    StoredPictureRows(QByteArrayView packed, int side);
    ~StoredPictureRows();
    StoredPictureRows(const StoredPictureRows &) = delete;
    StoredPictureRows &operator=(const StoredPictureRows &) = delete;

    // Reads the next rows into the first rows of a 32-bit RGB image as wide as the picture.
    // Pixels the data does not hold (past its end, or in a damaged program file) come out black.
    void Read(QImage &into, int rows);
    void Skip(int rows);

private:
    // Returns how many bytes were read.
    std::size_t ReadBytes(void *into, std::size_t bytes);

    struct Unpacker {
        void operator()(ZSTD_DCtx_s *context) const;
    };
    std::unique_ptr<ZSTD_DCtx_s, Unpacker> Context;
    QByteArrayView Packed;
    std::size_t PackedRead = 0;
    int PictureSide = 0;
    bool Readable = false;
};

// The bytes of a resource stored as it is, where the program file holds them; none for any other.
QByteArrayView StoredBytes(const QString &resourcePath);

// The whole picture, read at once.
QImage StoredPicture(const QString &resourcePath, int side);
