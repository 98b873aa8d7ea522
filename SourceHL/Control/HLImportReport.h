#pragma once

#include <QStringList>

class QWidget;

// A line of the report: the name of the file at path, quoted, then what was said of it as a
// sentence, which names the file no more ("“cut.mp4”: the file is cut short …").
QString hl_importLine(const QString &path, const QString &said);

// Tells the user which files an import left out and which it took with a fault (a line each),
// in a window-modal alert on window. Nothing is shown when every file was taken whole.
void hl_reportImport(QWidget *window, const QStringList &skipped, const QStringList &warned);
// The same for files not added at all because the window was busy with other work.
void hl_reportBusy(QWidget *window, const QStringList &paths);
