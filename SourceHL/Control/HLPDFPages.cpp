#include "SourceHL/Control/HLPDFPages.h"

#include "SourceHL/Common/HLMachTime.h"
#include "SourceHL/Control/HLImportReport.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>

namespace {

// The cancel, no more asked once it has said yes: all that follows sees the same answer, so a
// page whose drawing it stopped is never taken for a drawn one.
std::function<bool()> latched(const std::function<bool()> &cancelled)
{
    return [&cancelled, yes = false]() mutable { return yes || (yes = cancelled()); };
}

// Poppler's question along a page's drawing; payload holds the latched cancel.
bool shouldStopDrawing(const QVariant &payload)
{
    return (*payload.value<std::function<bool()> *>())();
}

} // namespace

QSize HLPDFPages::pixelSizeOf(QSizeF pageSize, QSizeF renderSize)
{
    if (!(pageSize.width() > 0) || !(pageSize.height() > 0) || !(renderSize.width() > 0) ||
        !(renderSize.height() > 0))
        return QSize(1, 1);
    const double scale = std::min(renderSize.width() / pageSize.width(), renderSize.height() / pageSize.height());
    const auto side = [](double value) {
        return int(std::clamp(std::lround(value), 1L, long(kMaxPageSide)));
    };
    return QSize(side(pageSize.width() * scale), side(pageSize.height() * scale));
}

QStringList HLPDFPages::writePages(const QString &pdfPath, const QString &folder, QSizeF renderSize,
                                   const std::function<bool()> &cancelled, QString *reason)
{
    std::function<bool()> stopped = latched(cancelled);
    QStringList written;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfPath);
    if (!document) {
        if (reason)
            *reason = QObject::tr("The file is not a PDF document that can be read.");
        return written;
    }
    if (document->isLocked()) {
        if (reason)
            *reason = QObject::tr("The PDF document is locked with a password.");
        return written;
    }
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    const QString base = QFileInfo(pdfPath).completeBaseName();
    const int count = document->numPages();
    for (int index = 0; index < count && !stopped(); ++index) {
        std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page)
            continue;
        const QSizeF points = page->pageSizeF();
        const QSize pixels = pixelSizeOf(points, renderSize);
        // Resolution in dots per inch: 72 points to the inch.
        const double xres = 72.0 * pixels.width() / std::max(points.width(), 1e-6);
        const double yres = 72.0 * pixels.height() / std::max(points.height(), 1e-6);
        // A heavy page takes long to draw: the cancel is asked along it, not only after it.
        QImage image = page->renderToImage(xres, yres, 0, 0, pixels.width(), pixels.height(), Poppler::Page::Rotate0,
                                           nullptr, nullptr, shouldStopDrawing, QVariant::fromValue(&stopped));
        // A stopped drawing may still give the part drawn so far.
        if (image.isNull() || stopped())
            continue;
        const QString path =
            QDir(folder).filePath(QStringLiteral("%1_%2.tiff").arg(base, HLMachTime::machTimeID()));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            continue;
        QImageWriter writer(&file, "tiff");
        if (writer.write(image) && file.commit())
            written.append(path);
    }
    return written;
}

QStringList HLPDFPages::expandPaths(const QStringList &paths, const QString &folder, QSizeF renderSize,
                                    const std::function<bool()> &cancelled, QStringList *skipped,
                                    const std::function<void(const QString &path)> &taking)
{
    const std::function<bool()> stopped = latched(cancelled);
    QStringList expanded;
    for (const QString &path : paths) {
        if (stopped())
            break;
        if (!HLResourceItem::isKindOfPDF(path)) {
            expanded.append(path);
            continue;
        }
        if (taking)
            taking(path);
        QString reason;
        const QStringList pages = writePages(path, folder, renderSize, stopped, &reason);
        // A PDF stopped by the cancel is not one the import skipped.
        if (pages.isEmpty() && skipped && !stopped()) {
            if (reason.isEmpty())
                reason = QObject::tr("The PDF document has no page that could be drawn.");
            skipped->append(hl_importLine(path, reason));
        }
        expanded.append(pages);
    }
    return expanded;
}

QString HLPDFPages::makeFolderFor(const QStringList &paths, const QString &temporaryDirectory)
{
    if (temporaryDirectory.isEmpty() || std::none_of(paths.begin(), paths.end(), HLResourceItem::isKindOfPDF))
        return QString();
    const QString folder = QDir(temporaryDirectory).filePath(QStringLiteral("PDFs"));
    return QDir().mkpath(folder) ? folder : QString();
}
