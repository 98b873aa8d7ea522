/*
 * Teaches HLResourceItem the video kind. Import gives the placed file a private second name
 * "Video", opens it through HLVideoDecoder, and records duration, resolution and a first-frame
 * thumbnail. The same "Video" file serves as preview and source, and loading either switch opens a
 * decoder on it. Frame, seek and movie calls go through p_decoder, which prefers the source
 * switch's decoder over the preview's. Whether the clip is silent is learned by opening the file
 * once and is then cached in m_videoSoundTracks.
 */
#include "SourceHL/Model/Resource/HLResourceItem.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKMediaFile.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Common/HLImageHelper.h"
#include "SourceHL/Model/Resource/HLCutShort.h"
#include "SourceHL/Model/Resource/HLFileClone.h"
#include "SourceHL/Model/Resource/HLVideoDecoder.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QSizeF thumbnailBox(100, 100);

// Stands for the first frame of a clip that decodes none: a dark picture of the clip's shape.
QImage placeholderThumbnail(QSizeF resolution)
{
    // An unknown resolution takes a 4:3 shape. A 1920×1080 clip scales to 177.8×100 to cover the
    // box, is bounded by the stretched box, then truncated to whole pixels, never below 1×1.
    QSizeF size = resolution.isEmpty() ? QSizeF(4, 3) : resolution;
    size.scale(thumbnailBox, Qt::KeepAspectRatioByExpanding);
    size = size.boundedTo(thumbnailBox * HLImageHelper::kThumbnailStretch);
    QImage image(std::max(1, int(size.width())), std::max(1, int(size.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(48, 48, 48));
    return image;
}

// The first frame limited to the box, or the placeholder when the clip decodes none.
QImage thumbnailOfClip(HLVideoDecoder &decoder)
{
    // A null frame falls back to the placeholder, so this function never returns a null image.
    const QImage frame = decoder.videoFrameAt(HLMediaTime());
    return frame.isNull() ? placeholderThumbnail(decoder.oMovie()->videoSize())
                          : HLImageHelper::hlThumbnailOf(frame, thumbnailBox);
}

// Same steps as the audio import; the thumbnail is never null here because of the placeholder, so
// a clip whose frames do not decode is still taken.
QVariantMap preprocessVideo(const QString &path, QString *reason)
{
    const QFileInfo placed(path);
    const QString target = placed.dir().filePath(QStringLiteral("Video"));
    if (!HLFileClone::linkOrClone(path, target, reason))
        return {};
    const auto decoder = HLVideoDecoder::videoDecoderOf(target);
    // A file that opens but has no video stream is refused like one that does not open.
    if (!decoder || !decoder->oMovie()->hasVideo()) {
        if (reason)
            *reason = QStringLiteral("“%1” holds no video").arg(path);
        return {};
    }
    // reason is overwritten with the cut-short text only once the clip is accepted; itemOf keeps
    // it as the import warning.
    if (reason)
        *reason = hl_cutShortWarning(path, *decoder->oMovie());
    const QSizeF resolution = decoder->oMovie()->videoSize();
    const QImage thumbnail = thumbnailOfClip(*decoder);
    return {
        {QStringLiteral("Name"), placed.completeBaseName()},
        {QStringLiteral("Format"), placed.suffix()},
        {QStringLiteral("Duration"), float(zk_ff_time_to_double(decoder->oMovie()->duration()))},
        {QStringLiteral("Thumbnail"), thumbnail},
        {QStringLiteral("Resolution"), resolution},
    };
}

} // namespace

void HLResourceItem::configureForVideo()
{
    const PathMap video = [](const QString &folder) { return QDir(folder).filePath(QStringLiteral("Video")); };
    setUpPathMapPreview(video, video, HLResourceTypeVideo);
    setUpPreprocess(preprocessVideo, HLResourceTypeVideo);
    // A decoder that fails to open is stored as a null pointer rather than monostate; p_decoder
    // skips it.
    setUpInitiation([](const QString &path) -> HLResourceObject { return HLVideoDecoder::videoDecoderOf(path); },
                    HLResourceTypeVideo);
}

QImage HLResourceItem::p_videoThumbnailIn(const QString &folder)
{
    // Unlike the import, a clip without a video stream gives null here, which makes
    // remakeThumbnail answer false.
    const auto decoder = HLVideoDecoder::videoDecoderOf(pathMapSourceFor(HLResourceTypeVideo)(folder));
    return decoder && decoder->oMovie()->hasVideo() ? thumbnailOfClip(*decoder) : QImage();
}

bool HLResourceItem::isKindOfVideo(const QString &path)
{
    const auto segment = ZKSegmentMovie::movieWithPath(path);
    const auto movie = segment ? std::dynamic_pointer_cast<ZKFFMovie>(segment->ffmovie()) : nullptr;
    // The duration floor is ten times the audio one; a file with both streams passes both tests,
    // and which kind it becomes is left to the caller.
    return movie && segment->duration() > zk_ff_time_from_double(0.1) && movie->hasVideo();
}

QString HLResourceItem::videoName() const
{
    return isVideo() ? m_dicInfo.value(QStringLiteral("Name")).toString() : QString();
}

QString HLResourceItem::videoFormat() const
{
    return isVideo() ? m_dicInfo.value(QStringLiteral("Format")).toString() : QString();
}

float HLResourceItem::videoDuration() const
{
    return isVideo() ? m_dicInfo.value(QStringLiteral("Duration")).toFloat() : 0.0f;
}

QImage HLResourceItem::videoThumbnail() const
{
    return isVideo() ? thumbnail().image() : QImage();
}

QSizeF HLResourceItem::videoResolution() const
{
    return isVideo() ? m_dicInfo.value(QStringLiteral("Resolution")).toSizeF() : QSizeF();
}

// The source decoder when loaded, else the preview one.
std::shared_ptr<HLVideoDecoder> HLResourceItem::p_decoder() const
{
    if (!isVideo())
        return nullptr;
    // Source first: while both switches are loaded, frames and seeks go to the source decoder.
    for (const HLResourceObject &object : {oResourceSource(), oResourcePreview()}) {
        // A variant holding a null decoder pointer is skipped, as is one holding another type.
        if (const auto *decoder = std::get_if<std::shared_ptr<HLVideoDecoder>>(&object); decoder && *decoder)
            return *decoder;
    }
    return nullptr;
}

std::shared_ptr<ZKFFMovie> HLResourceItem::video() const
{
    const auto decoder = p_decoder();
    return decoder ? decoder->oMovie() : nullptr;
}

void HLResourceItem::videoSeek() const
{
    if (const auto decoder = p_decoder())
        decoder->videoSeek();
}

QImage HLResourceItem::videoFrameAt(HLMediaTime time, std::optional<HLMediaTime> end) const
{
    const auto decoder = p_decoder();
    return decoder ? decoder->videoFrameAt(time, end) : QImage();
}

bool HLResourceItem::videoIsSilent() const
{
    if (!isVideo())
        return false;
    // -1 means not yet learned; 0 and 1 are cached answers.
    int tracks = m_videoSoundTracks.load();
    if (tracks < 0) {
        const auto file = ZKMediaFile::open(sourcePath());
        // A failed open is not cached, so the next ask tries the file again.
        if (!file)
            return false;
        // Only whether an audio stream exists is stored, so a clip with several sound tracks still
        // caches 1.
        tracks = file->audioStream() ? 1 : 0;
        m_videoSoundTracks = tracks;
    }
    return tracks == 0;
}

std::optional<bool> HLResourceItem::videoIsSilentIfKnown() const
{
    // Items of other kinds answer a known false, not nullopt.
    if (!isVideo())
        return false;
    const int tracks = m_videoSoundTracks.load();
    return tracks < 0 ? std::nullopt : std::optional<bool>(tracks == 0);
}
