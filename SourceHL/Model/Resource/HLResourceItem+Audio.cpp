/*
 * Teaches HLResourceItem the audio kind. configureForAudio registers one path map for both preview
 * and source (the "Audio" file in the resource folder). It also registers a preprocess that gives
 * the placed file that private name and checks it opens as a movie with sound, and an initiation
 * that opens the file as a movie. The getters read the info dictionary written at import, or the
 * loaded movie, and give empty values for items of other kinds.
 */
#include "SourceHL/Model/Resource/HLResourceItem.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Model/Resource/HLCutShort.h"
#include "SourceHL/Model/Resource/HLFileClone.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The segment's underlying movie as a ZKFFMovie; null when the path does not open or the segment
// wraps another movie type.
std::shared_ptr<ZKFFMovie> movieOf(const QString &path)
{
    const auto segment = ZKSegmentMovie::movieWithPath(path);
    return segment ? std::dynamic_pointer_cast<ZKFFMovie>(segment->ffmovie()) : nullptr;
}

// path is the file already placed in its resource folder; "Audio" is made beside it, where the
// kind's path map looks. On refusal reason says why; on success it is overwritten with
// hl_cutShortWarning's text, which itemOf keeps as the import warning.
QVariantMap preprocessAudio(const QString &path, QString *reason)
{
    const QFileInfo placed(path);
    const QString target = placed.dir().filePath(QStringLiteral("Audio"));
    if (!HLFileClone::linkOrClone(path, target, reason))
        return {};
    // The new name is opened rather than the placed path, so what is checked is what the switches
    // later load.
    const auto movie = movieOf(target);
    if (!movie || !movie->hasAudio()) {
        if (reason)
            *reason = QStringLiteral("“%1” holds no sound").arg(path);
        return {};
    }
    if (reason)
        *reason = hl_cutShortWarning(path, *movie);
    return {
        {QStringLiteral("Name"), placed.completeBaseName()},
        {QStringLiteral("Format"), placed.suffix()},
        {QStringLiteral("Duration"), float(zk_ff_time_to_double(movie->duration()))},
    };
}

} // namespace

void HLResourceItem::configureForAudio()
{
    const PathMap audio = [](const QString &folder) { return QDir(folder).filePath(QStringLiteral("Audio")); };
    setUpPathMapPreview(audio, audio, HLResourceTypeAudio);
    setUpPreprocess(preprocessAudio, HLResourceTypeAudio);
    setUpInitiation([](const QString &path) -> HLResourceObject { return movieOf(path); }, HLResourceTypeAudio);
}

bool HLResourceItem::isKindOfAudio(const QString &path)
{
    const auto segment = ZKSegmentMovie::movieWithPath(path);
    const auto movie = segment ? std::dynamic_pointer_cast<ZKFFMovie>(segment->ffmovie()) : nullptr;
    // The bound is tested against the segment's duration, not the movie's; a segment no longer
    // than zk_ff_time_from_double(0.01) is refused even with a sound track.
    return movie && segment->duration() > zk_ff_time_from_double(0.01) && movie->hasAudio();
}

QString HLResourceItem::audioName() const
{
    return isAudio() ? m_dicInfo.value(QStringLiteral("Name")).toString() : QString();
}

QString HLResourceItem::audioFormat() const
{
    return isAudio() ? m_dicInfo.value(QStringLiteral("Format")).toString() : QString();
}

float HLResourceItem::audioDuration() const
{
    return isAudio() ? m_dicInfo.value(QStringLiteral("Duration")).toFloat() : 0.0f;
}

std::shared_ptr<ZKFFMovie> HLResourceItem::audio() const
{
    if (!isAudio())
        return nullptr;
    const HLResourceObject preview = oResourcePreview();
    // The preview is preferred; only while it is unloaded (monostate) does the source answer, and
    // a source that holds no movie gives null.
    const HLResourceObject &object = std::holds_alternative<std::monostate>(preview) ? oResourceSource() : preview;
    const auto *movie = std::get_if<std::shared_ptr<ZKFFMovie>>(&object);
    return movie ? *movie : nullptr;
}
