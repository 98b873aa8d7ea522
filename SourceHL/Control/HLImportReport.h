#pragma once

#include <QStringList>

class QWidget;

// A line of the report: the name of the file at path, then what was said of it, which names
// the file no more ("cut.mp4: the file is cut short …").
QString hl_importLine(const QString &path, const QString &said);

// Tells the user which files an import left out and which it took with a fault ("<file
// name>: <reason>" each), in a window-modal message on window. Nothing is shown when every
// file was taken whole.
void hl_reportImport(QWidget *window, const QStringList &skipped, const QStringList &warned);
