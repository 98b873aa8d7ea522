/*
 * Handles a clip's sound and trim: volume and solo, the trim's start and end taken from the
 * player's position or typed into fields, and the preview that plays and loops inside the kept
 * part. Each setter first compares with the trim record. An unchanged value only refreshes the
 * controls. Otherwise the value is written through p_write with a follow-up that resyncs the movie
 * and redraws the sound or trim controls. The movie's tick drives p_playFeedback, which moves
 * playback back into the trim range, redraws the picture and refreshes the trim controls.
 */
#include "SourceHL/Editors/HLImageEditVCtrl.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Common/HLInformationTitle.h"
#include "SourceHL/Common/HLTextFieldHelper.h"
#include "SourceHL/Common/HLTimeStringTransformer.h"
#include "SourceHL/Editors/HLPreviewTimes.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "widgets/HLNamedImage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

// A clip's sound, its kept part and the preview that loops in it.

void HLImageEditVCtrl::p_syncVideoVolume()
{
    // Pushes the record's volume to the open movie so what is heard matches the stored value; a
    // photo has no trim record to read.
    if (isVideo())
        m_oVideo.setVolume(m_oItem->oTrim()->dVolume());
}

void HLImageEditVCtrl::videoVolume(float volume)
{
    if (!isVideo())
        return;
    const auto trim = m_oItem->oTrim();
    // Runs after the write, or at once when nothing changed, so the slider and field are set back
    // to the stored value either way.
    const auto shown = [this] {
        p_syncVideoVolume();
        p_setupInterfaceVideo();
    };
    // Exact float comparison: an equal value skips p_write entirely.
    if (trim->dVolume() == volume)
        shown();
    else
        p_write(HLChange::Style, [trim, volume] { trim->setDVolume(volume); }, shown);
}

void HLImageEditVCtrl::vodeoPlaySolo(bool solo)
{
    if (!isVideo())
        return;
    const auto trim = m_oItem->oTrim();
    if (trim->bSolo() == solo)
        p_setupInterfaceVideo();
    else
        p_write(HLChange::Style, [trim, solo] { trim->setBSolo(solo); }, [this] { p_setupInterfaceVideo(); });
}

void HLImageEditVCtrl::resetVideo()
{
    if (!isVideo())
        return;
    // A reset touches volume and the trim range together, so the movie's volume and both control
    // groups are refreshed.
    const auto shown = [this] {
        p_syncVideoVolume();
        p_setupInterfaceVideo();
        p_setupInterfaceTrim();
    };
    // p_isReset resets a copy and compares it, so a record already at its defaults is not written.
    if (p_isReset(*m_oItem->oTrim()))
        shown();
    else
        p_write(HLChange::Timing, [trim = m_oItem->oTrim()] { trim->reset(); }, shown);
}

void HLImageEditVCtrl::trimStart()
{
    // The new edge comes from the player's trimPlayRatio, so there is nothing to do without a
    // player.
    if (!isVideo() || !m_oVideo.player())
        return;
    const float ratio = m_oVideo.player()->trimPlayRatio();
    p_write(HLChange::Timing, [trim = m_oItem->oTrim(), ratio] { trim->updateTrimRatioMin(ratio); },
            [this] { p_setupInterfaceTrim(); });
}

void HLImageEditVCtrl::trimEnd()
{
    if (!isVideo() || !m_oVideo.player())
        return;
    const float ratio = m_oVideo.player()->trimPlayRatio();
    p_write(HLChange::Timing, [trim = m_oItem->oTrim(), ratio] { trim->updateTrimRatioMax(ratio); },
            [this] { p_setupInterfaceTrim(); });
}

void HLImageEditVCtrl::p_typedTrim(bool start)
{
    // The field's text from when typing began, or null if no edit is under way; it is cleared now
    // so the same edit is never applied twice.
    QString &kept = m_strTrimTexts[start ? 0 : 1];
    const QString before = kept;
    kept = QString();
    QLineEdit *field = start ? edtTrimStart : edtTrimEnd;
    // Leaving a field as it was shown changes nothing (its text is rounded).
    if (before.isNull() || field->text() == before || !isVideo()) {
        p_setupInterfaceTrim();
        return;
    }
    // The text is turned back into a value and read as seconds; an empty result means it could not
    // be read, and the field is then redrawn with the stored time.
    const auto typed = HLPreviewTimes::typedTime(HLTimeStringTransformer::reverseTransformedValue(field->text()));
    const auto trim = m_oItem->oTrim();
    const float d = trim->dDuration();
    // `!(d > 0)` also rejects NaN and guards the division below.
    if (!typed || !(d > 0)) {
        p_setupInterfaceTrim();
        return;
    }
    // Start is held between 0 and the current end, and end between the current start and the
    // duration, so the two cannot cross. E.g. d = 10 and end at 8: a typed start of 9 becomes 8,
    // giving ratio 0.8.
    const float ratio = std::clamp(start ? std::clamp(*typed, 0.0f, trim->dTrimMax()) / d
                                         : std::clamp(*typed, trim->dTrimMin(), d) / d,
                                   0.0f, 1.0f);
    p_write(
        HLChange::Timing,
        [trim, start, ratio] { start ? trim->updateTrimRatioMin(ratio) : trim->updateTrimRatioMax(ratio); },
        [this] { p_setupInterfaceTrim(); });
}

void HLImageEditVCtrl::videoPlay()
{
    // A playing movie is paused even if the item is no longer a video; only a video is started.
    if (m_oVideo.isPlay())
        m_oVideo.pause();
    else if (isVideo())
        m_oVideo.play();
    // Refreshes the play/pause icon and the times.
    p_setupInterfaceTrim();
}

void HLImageEditVCtrl::p_playFeedback()
{
    if (!isVideo() || !m_oVideo.isOpen())
        return;
    const auto &movie = m_oVideo.movie();
    const auto trim = m_oItem->oTrim();
    // When loopedTime gives back a time for the position against the trim range, the movie is
    // moved there; this keeps the preview looping in the kept part.
    if (const auto back = HLPreviewTimes::loopedTime(movie->currentTime(), trim->dTrimMin(), trim->dTrimMax(),
                                                     zk_default_time_base()))
        movie->setCurrentTime(*back);
    // Redraws the frame at the new position on every tick.
    p_updateImageDisplay();
    p_setupInterfaceTrim();
}

void HLImageEditVCtrl::p_trimlineDidChange(HLTrimlineGeometry::TrimUnitType type)
{
    // A TrimUnitMid change only needs a new picture. A change to any other unit stops playback if
    // it is running, through videoPlay's toggle.
    if (type == HLTrimlineGeometry::TrimUnitMid)
        p_updateImageDisplay();
    else if (m_oVideo.isPlay())
        videoPlay();
    p_setupInterfaceTrim();
}

void HLImageEditVCtrl::p_setupInterfaceVideo()
{
    const bool editing = m_oItem != nullptr;
    const bool video = isVideo();
    const float volume = video ? m_oItem->oTrim()->dVolume() : 0.0f;
    {
        // Blocked so that setting the slider does not emit valueChanged as if the user moved it;
        // e.g. volume 0.75 gives 75.
        const QSignalBlocker blocker(sldVideoVolume);
        sldVideoVolume->setValue(qRound(volume * kVolumeSteps));
    }
    edtVideoVolume->setText(hlPercentageOf(volume, 0));
    btnVideoSolo->setChecked(video && m_oItem->oTrim()->bSolo());
    // Enabled by whether an item is edited, not by whether it is a video; startEditing hides the
    // sound section for photos.
    for (QWidget *control : std::initializer_list<QWidget *>{sldVideoVolume, edtVideoVolume, btnVideoSolo, btnTrimReset})
        control->setEnabled(editing);
}

void HLImageEditVCtrl::p_setupInterfaceTrim()
{
    const bool editing = m_oItem != nullptr;
    const bool video = isVideo();
    const bool playing = m_oVideo.isPlay();
    const float now = p_nowSeconds();
    // 0 when no movie is open, as for a photo.
    const float duration = m_oVideo.isOpen() ? float(zk_ff_time_to_double(m_oVideo.movie()->duration())) : 0.0f;
    const float start = video ? m_oItem->oTrim()->dTrimMin() : 0.0f;
    const float end = video ? m_oItem->oTrim()->dTrimMax() : 0.0f;
    for (QWidget *control : std::initializer_list<QWidget *>{btnVideoPlay, btnTrimStart, edtTrimStart, btnTrimEnd, edtTrimEnd})
        control->setEnabled(editing);
    m_vCtrlTrimline->setBIsEnable(editing);
    m_vCtrlTrimline->updateInterface();
    // The pictures "Pause.png" and "Play.png".
    btnVideoPlay->setIcon(HLNamedImage::icon(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    tldPlayTime->setText(HLInformationTitle::itMakeDigitalTitleTime(3, now));
    tldPlayDuration->setText(HLInformationTitle::itMakeDigitalTitleTime(2, duration));
    // While playing, the field being typed into keeps what the user types.
    if (!(playing && edtTrimStart->hasFocus()))
        edtTrimStart->setText(HLInformationTitle::itMakeDigitalTitleTime(3, start));
    if (!(playing && edtTrimEnd->hasFocus()))
        edtTrimEnd->setText(HLInformationTitle::itMakeDigitalTitleTime(3, end));
}
