#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>

#include <memory>

// A picture as a project keeps it: the PNG bytes it is stored as, and the picture they decode
// to. One of the two is given; the other is made from it once, when first asked for, on
// whichever thread asks (a view decodes a stored thumbnail when it first draws it, a save
// encodes a new one on its worker). Copies share both, so a picture read from a package is
// written back as the same bytes and never goes through the codec again. Immutable: a changed
// picture is a new one.
class HLStoredImage
{
public:
    // The null picture.
    HLStoredImage() = default;
    // A picture made here; encoded when its bytes are first needed.
    HLStoredImage(const QImage &image);
    // Bytes as stored (empty for the null picture); decoded when the picture is first needed.
    static HLStoredImage fromData(const QByteArray &png);

    bool isNull() const;
    // Null for the null picture and for bytes that do not decode.
    QImage image() const;
    // Empty for the null picture and for a picture that cannot be written as PNG.
    QByteArray data() const;

    // Same pixels; pictures with the same bytes are equal without decoding.
    bool operator==(const HLStoredImage &other) const;

    // Whether bytes are a whole PNG file: the signature, the header first with a size the
    // image reader may allocate, every chunk inside the data with its checksum right, the end
    // chunk last. Reads no pixel.
    static bool isIntactPNG(const QByteArray &data);
    // The size in the header of bytes that isIntactPNG accepts.
    static QSize pngSize(const QByteArray &data);

    // How many pictures this process has encoded and decoded so far.
    static quint64 encodeCount();
    static quint64 decodeCount();

private:
    struct State;
    std::shared_ptr<const State> d;
};

Q_DECLARE_METATYPE(HLStoredImage)
