#pragma once

#include <QString>

class HLResourceItem;
class HLUndrawnPhotos;

// Tells undrawn (when given) that the photo's file could not be drawn as it was imported: the
// media by its name, with what the reader said of the file, which then names no file inside the
// package.
void hlReportUndrawnPhoto(HLUndrawnPhotos *undrawn, const HLResourceItem &photo, const QString &said);
