#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

// A large picture drawn smoothly scaled: Qt hands the rows of such a drawing to its global
// thread pool and waits for them, unless it draws on one of that pool's threads. Gives the
// colour drawn at the middle (the picture is dark cyan all over).
inline QColor drawLargeScaled()
{
    QImage photo(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::darkCyan);
    QImage canvas(1280, 960, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(canvas.rect()), photo);
    painter.end();
    return canvas.pixelColor(640, 480);
}
