#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// An image as the bytes of a file in that format ("PNG", "JPEG"), as an
// image server sends it.
inline QByteArray encodedImage(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}
