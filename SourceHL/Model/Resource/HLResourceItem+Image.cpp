/*
 * Teaches HLResourceItem the image kind. Import runs HLImageHelper::hlValidate on the placed file,
 * which writes a "Source" copy and, when it asks for the name, a "Preview" kept within
 * previewLimit at the shared compression. The thumbnail is then read back from the preview if one
 * was written, else from the source. The preview path map picks "Preview" when it exists and
 * "Source" otherwise, so an item without a preview loads the source for both switches.
 * previewDamaged and remakePreview use the same limit and compression as the import, and the kind
 * test goes by extension alone.
 */
#include "SourceHL/Model/Resource/HLResourceItem.h"

#include "Platform/Imaging/PhotoReader.h"
#include "SourceHL/Common/HLImageHelper.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The 100-pixel side is also written into initWithCoder's bound on archived thumbnails; a change
// here must be made there too.
const QSizeF thumbnailBox(100, 100);
// Shared by import, previewDamaged and remakePreview: lowering it would make previews already
// written report as damaged.
const QSizeF previewLimit(1200, 900);
// Passed to both hlValidate and hlRemakePreview, so a remade preview is written as the import
// wrote it.
constexpr float compression = 0.5f;

// Tested in this order; the last six are common names for formats the photo reader opens.
const QStringList imageExtensions = {
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("raw"),
    QStringLiteral("tiff"), QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("pcx"),
    QStringLiteral("tga"), QStringLiteral("exif"), QStringLiteral("fpx"), QStringLiteral("svg"),
    QStringLiteral("psd"), QStringLiteral("cdr"), QStringLiteral("pcd"), QStringLiteral("dxf"),
    QStringLiteral("ufo"), QStringLiteral("eps"), QStringLiteral("ai"), QStringLiteral("hdri"),
    QStringLiteral("wmf"), QStringLiteral("emf"), QStringLiteral("tif"), QStringLiteral("webp"),
    QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("jpe"), QStringLiteral("jfif"),
};

// The thumbnail from the photo reader at its reduced size (JPEG decodes scaled natively), the
// same picture that limiting the whole one outside the box would give, then bounded. cancelled
// says whether a null one was stopped by the read's cancel; checked is what the import found
// of the file's data, when it has walked it.
QImage thumbnailOf(const QString &path, bool *cancelled = nullptr, const std::optional<JpegIntegrity::Data> &checked = {})
{
    // The reduced read is used only when both sides exceed the box: a 4000×3000 photo gets a
    // limit, while an 80×3000 strip, whose width already fits, is read whole with an empty QSize
    // limit.
    const QSizeF size = PhotoReader::uprightSize(path);
    const bool reduce = size.width() > thumbnailBox.width() && size.height() > thumbnailBox.height();
    PhotoReader reader(path);
    // Only the read of the kept source passes the import's findings; the preview is a file the
    // program wrote itself.
    if (checked)
        reader.setIntegrity(*checked);
    reader.setLimit(reduce ? HLImageHelper::minOutsideSize(size, thumbnailBox).toSize() : QSize());
    const QImage image = reader.read();
    if (cancelled)
        *cancelled = reader.wasCancelled();
    // A failed read is returned null, unbounded, so the caller can tell it from a thumbnail and
    // then look at cancelled.
    return image.isNull() ? image : HLImageHelper::hlThumbnailOf(image, thumbnailBox);
}

// hlValidate is handed one callback for each target name beside the placed file; previewWritten
// records whether the preview callback was asked for its path, and that flag decides where the
// thumbnail is read.
QVariantMap preprocessImage(const QString &path, QString *reason)
{
    const QFileInfo placed(path);
    const QDir folder = placed.dir();
    bool previewWritten = false;
    QString warning;
    std::optional<JpegIntegrity::Data> keptData;
    const QSizeF size = HLImageHelper::hlValidate(
        path, [&folder](const QString &) { return folder.filePath(QStringLiteral("Source")); },
        [&folder, &previewWritten](const QString &) {
            previewWritten = true;
            return folder.filePath(QStringLiteral("Preview"));
        },
        compression, previewLimit, reason, &warning, &keptData);
    // An empty size is hlValidate's refusal; the reason it left is passed on untouched.
    if (size.isEmpty())
        return {};
    bool cancelled = false;
    // Without a preview the thumbnail is read from the source, which the import has walked when
    // it kept the photo as it is.
    const QImage thumbnail = previewWritten
                                 ? thumbnailOf(folder.filePath(QStringLiteral("Preview")), &cancelled)
                                 : thumbnailOf(folder.filePath(QStringLiteral("Source")), &cancelled, keptData);
    // The files are already written when this fails, yet the import is refused, so an item never
    // lacks its thumbnail.
    if (thumbnail.isNull()) {
        if (reason)
            *reason = cancelled ? QStringLiteral("Reading %1 was cancelled").arg(path)
                                : QStringLiteral("The copy of “%1” cannot be read back").arg(path);
        return {};
    }
    // On success reason carries hlValidate's warning, which itemOf turns into the item's import
    // warning; any text from earlier steps is replaced.
    if (reason)
        *reason = warning;
    return {
        {QStringLiteral("Name"), placed.completeBaseName()},
        {QStringLiteral("Format"), placed.suffix()},
        {QStringLiteral("Thumbnail"), thumbnail},
        {QStringLiteral("Resolution"), size},
    };
}

} // namespace

void HLResourceItem::configureForImage()
{
    setUpPathMapPreview(
        [](const QString &folder) {
            const QString preview = QDir(folder).filePath(QStringLiteral("Preview"));
            // Checked on each call, so a preview written or removed later is picked up the next
            // time a path is asked for.
            return QFileInfo::exists(preview) ? preview : QDir(folder).filePath(QStringLiteral("Source"));
        },
        [](const QString &folder) { return QDir(folder).filePath(QStringLiteral("Source")); }, HLResourceTypeImage);
    setUpPreprocess(preprocessImage, HLResourceTypeImage);
    // Photos load through the photo reader, here and everywhere, so large ones decode.
    PhotoReader::allowLargePhotos();
    setUpInitiation(
        [](const QString &path) -> HLResourceObject {
            // A failed load becomes monostate, the same as nothing loaded, so getters never hand
            // out a null picture as if it were loaded.
            QImage image = PhotoReader::load(path);
            if (image.isNull())
                return {};
            return image;
        },
        HLResourceTypeImage);
}

bool HLResourceItem::isKindOfPDF(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    // QFileInfo::suffix is what follows the last dot: "report.PDF" matches, "report.pdf.zip" does
    // not.
    return !extension.isEmpty() && extension.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
}

bool HLResourceItem::isKindOfImage(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    // The file is never opened: "photo.JPG" passes by its suffix alone, and a name with no dot is
    // refused.
    return !extension.isEmpty() && imageExtensions.contains(extension, Qt::CaseInsensitive);
}

QImage HLResourceItem::p_imageThumbnailIn(const QString &folder)
{
    // Goes through the preview map, so the thumbnail comes from "Preview" when it exists, else
    // from "Source", without the import's findings.
    return thumbnailOf(pathMapPreviewFor(HLResourceTypeImage)(folder));
}

bool HLResourceItem::previewDamaged(const QString &folder) const
{
    const QString preview = QDir(folder).filePath(QStringLiteral("Preview"));
    if (!isImage() || !QFileInfo::exists(preview))
        return false;
    const QSize upright = PhotoReader::uprightSize(preview);
    // Each side is checked against its own limit: a 1300×800 preview counts as damaged, 1200×900
    // does not.
    return upright.width() > previewLimit.width() || upright.height() > previewLimit.height();
}

bool HLResourceItem::remakePreview(const QString &folder, QString *reason) const
{
    // Rebuilds from "Source" only for images; other kinds answer false without touching the
    // folder.
    return isImage()
           && HLImageHelper::hlRemakePreview(QDir(folder).filePath(QStringLiteral("Source")),
                                             QDir(folder).filePath(QStringLiteral("Preview")), compression,
                                             previewLimit, reason);
}

QString HLResourceItem::imageName() const
{
    return isImage() ? m_dicInfo.value(QStringLiteral("Name")).toString() : QString();
}

QString HLResourceItem::imageFormat() const
{
    return isImage() ? m_dicInfo.value(QStringLiteral("Format")).toString() : QString();
}

QImage HLResourceItem::imageThumbnail() const
{
    // The stored thumbnail decodes its picture here on first use.
    return isImage() ? thumbnail().image() : QImage();
}

QSizeF HLResourceItem::imageResolution() const
{
    return isImage() ? m_dicInfo.value(QStringLiteral("Resolution")).toSizeF() : QSizeF();
}

QImage HLResourceItem::imagePreview() const
{
    // Only the loaded preview object answers; unlike audio() there is no fallback to the source
    // switch.
    const HLResourceObject object = oResourcePreview();
    const auto *image = std::get_if<QImage>(&object);
    return isImage() && image ? *image : QImage();
}

QImage HLResourceItem::imageSource() const
{
    const HLResourceObject object = oResourceSource();
    const auto *image = std::get_if<QImage>(&object);
    return isImage() && image ? *image : QImage();
}
