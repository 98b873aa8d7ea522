#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class HLResourceItem;
class HLUndrawnPhotos;

// Tells undrawn (when given) that the photo's file could not be drawn as it was imported: the
// media by its name, with what the reader said of the file, which then names no file inside the
// package. said is asked only when undrawn keeps it: the first time the photo is told.
void hlReportUndrawnPhoto(HLUndrawnPhotos *undrawn, const HLResourceItem &photo, const std::function<QString()> &said);

// The photo's picture read from file (its media file, or its preview) through the renderers'
// shared cache: region (upright pixels; empty for the whole) fitted inside limit. What cannot be
// drawn as it was imported is told to undrawn (when given).
QImage hlDrawnPhoto(const HLResourceItem &photo, const QString &file, const QRect &region, const QSize &limit,
                    HLUndrawnPhotos *undrawn);
