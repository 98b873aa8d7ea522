#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

// The pages of a PDF as pictures, so each page joins the project as a photo. A page is drawn
// to fit the project's render size (small pages grow, huge ones shrink), so every page is
// sharp in the movie and none, however it is made, becomes a picture larger than a frame.
namespace HLPDFPages {

// Bounds every page picture whatever the render size asks.
constexpr int kMaxPageSide = 8192;

// The pixel size of a page of pageSize points drawn to fit renderSize; at least 1 × 1.
QSize pixelSizeOf(QSizeF pageSize, QSizeF renderSize);

// Writes each page, in page order, as "<base name>_<clock stamp>.tiff" into folder and gives
// the written files. A page that can't be drawn or written is left out. Empty, with reason,
// for a file that isn't a PDF or is locked with a password. cancelled is asked between pages
// and along each page's drawing; once it answers true the drawing stops there, that page is
// left out and it is not asked again.
QStringList writePages(const QString &pdfPath, const QString &folder, QSizeF renderSize,
                       const std::function<bool()> &cancelled, QString *reason);

// "PDFs" in the temporary directory, made when paths hold a PDF; empty when they hold none
// or the folder can't be made (the PDFs then go on as they are and are refused as photos).
// The import removes it with its pages once the pools hold their copies.
QString makeFolderFor(const QStringList &paths, const QString &temporaryDirectory);

// The path list with every PDF replaced by its pages, in order; the pages go into folder.
// A PDF that gives no page adds "<file name>: <reason>" to skipped, unless the cancel stopped
// it. taking (may be empty) is told of each PDF before its pages are drawn.
QStringList expandPaths(const QStringList &paths, const QString &folder, QSizeF renderSize,
                        const std::function<bool()> &cancelled, QStringList *skipped,
                        const std::function<void(const QString &path)> &taking = {});

} // namespace HLPDFPages
