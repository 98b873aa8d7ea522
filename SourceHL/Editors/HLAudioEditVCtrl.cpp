/*
 * Builds and drives the edit pane of one music clip. p_build lays the sections into one grid, top
 * to bottom. startEditing opens the clip's resource in the preview movie and gives the trimline a
 * trim selection of its edit; stopEditing takes both away again. Each control computes a value and
 * hands p_write a change of the model together with a refresh. Refreshes are the p_setupInterface*
 * functions, which read the clip and its edit, or show zeros and disable the controls when no clip
 * is open. The four time fields share one typing state (m_oEditingUI, m_strTempStringValue), so
 * that refreshes from the preview tick leave the text being typed alone.
 */
#include "SourceHL/Editors/HLAudioEditVCtrl.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "SourceHL/Common/HLInformationTitle.h"
#include "SourceHL/Editors/HLEditPaneLayout.h"
#include "SourceHL/Editors/HLMusicEditValues.h"
#include "SourceHL/Editors/HLPreviewTimes.h"
#include "SourceHL/Editors/HLResponderChain.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "SourceHL/Editors/HLTypedNumberField.h"
#include "SourceHL/Editors/HLUIEditBackView.h"
#include "SourceHL/Model/Audioline/HLAudioEdit.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "widgets/HLNamedImage.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

namespace {

// The index of a choice is its fade in whole seconds; a stored fade beyond the last choice is
// shown as 9 by p_setupInterfaceFade.
constexpr int kFadeChoices = 10; // whole seconds 0 to 9
constexpr int kPanelWidth = 300;
// p_showTime sets this property and p_beginTyping reads it, so that a finished entry can be
// compared with, or put back to, exactly what the pane last wrote.
constexpr const char *kShownText = "hlShownText"; // a time field's text as the pane last showed it

// A negative time is shown as zero; style is passed through unchanged.
QString timeText(qint64 style, float seconds)
{
    return HLInformationTitle::itMakeDigitalTitleTime(style, std::max(seconds, 0.0f));
}

// A light grey label for the dark pane background.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    return label;
}

} // namespace

// The trimline's callbacks are set before p_build puts its view in the pane, and
// p_setupInterfaceAll runs last because it touches every control p_build creates.
HLAudioEditVCtrl::HLAudioEditVCtrl(HLEditorContext context)
    : HLEditorPane(std::move(context))
    , m_vCtrlTrimline(std::make_unique<HLTrimlineVCtrl>())
{
    m_vCtrlTrimline->setupDidChange([this](HLTrimlineVCtrl::TrimUnitType type) {
        // Only a press on a trim handle stops the preview; sync play reports its drags as 1.
        if (type != HLTrimlineGeometry::TrimUnitType(1) && m_oAudio.isPlay())
            audioPlay();
        // The repeat count depends on the kept duration, so a trim change refreshes it too.
        p_setupInterfaceTrim();
        p_setupInterfaceRepeat();
    });
    // A drag on the trimline is bracketed as one gesture, from its start to its end.
    m_vCtrlTrimline->setupDrag([this] { beginGesture(); }, [this] { endGesture(); });
    m_vCtrlTrimline->setBTrimSyncPlay(true);
    m_vCtrlTrimline->setBTrimLoopPlay(true);
    // The movie's tick drives p_playFeedback while the preview plays.
    m_oAudio.setupTick([this] { p_playFeedback(); });
    p_build();
    p_setupInterfaceAll();
}

HLAudioEditVCtrl::~HLAudioEditVCtrl()
{
    // The preview is closed before the view goes.
    m_oAudio.close();
    // m_view is a QPointer, so a view that its window has already destroyed reads as null here,
    // and deleting null does nothing.
    delete m_view; // a window it was installed in may have taken it already
}

QWidget *HLAudioEditVCtrl::view()
{
    return m_view;
}

// row is passed by reference through the builders, so the order of the calls below is the order of
// the rows in the grid.
void HLAudioEditVCtrl::p_build()
{
    m_view = new HLUIEditBackView;
    m_view->setObjectName(QStringLiteral("HLAudioEditVCtrl"));
    QGridLayout *grid = nullptr;
    m_layout = HLEditPaneLayout::withGrid(m_view, kPanelWidth, grid);
    QWidget *base = m_layout->vBase();
    int row = 0;
    p_buildPlay(base, grid, row);
    p_buildTrim(base, grid, row);
    p_buildFade(base, grid, row);
    p_buildVolume(base, grid, row);
    p_buildPlace(base, grid, row);

    btnDone = new QPushButton(tr("Done"), base);
    connect(btnDone, &QPushButton::clicked, this, &HLAudioEditVCtrl::done);
    // Across all four columns, right-aligned.
    grid->addWidget(btnDone, row++, 0, 1, 4, Qt::AlignRight);
    base->adjustSize();
    // Fixing the base to its hint keeps the rows from stretching when the pane is taller than they
    // need.
    base->setFixedHeight(base->sizeHint().height());
    HLEditPaneLayout::makeSliderDragsGestures(m_view, this);
}

void HLAudioEditVCtrl::p_buildPlay(QWidget *base, QGridLayout *grid, int &row)
{
    grid->addWidget(HLEditPaneLayout::sectionTitle(tr("Music"), base), row++, 0, 1, 4);
    btnAudioPlay = new QToolButton(base);
    btnAudioPlay->setAutoRaise(true);
    btnAudioPlay->setIconSize(HLNamedImage::size(QStringLiteral("Play")));
    connect(btnAudioPlay, &QToolButton::clicked, this, &HLAudioEditVCtrl::audioPlay);
    tldPlayTime = caption(QString(), base);
    tldPlayDuration = caption(QString(), base);
    grid->addWidget(btnAudioPlay, row, 0);
    grid->addWidget(tldPlayTime, row, 1, 1, 2);
    grid->addWidget(tldPlayDuration, row++, 3, Qt::AlignRight);
}

void HLAudioEditVCtrl::p_buildTrim(QWidget *base, QGridLayout *grid, int &row)
{
    auto *trimBack = new QWidget(base);
    trimBack->setObjectName(QStringLiteral("vTrimBack"));
    auto *trimLayout = new QVBoxLayout(trimBack);
    trimLayout->setContentsMargins(0, 0, 0, 0);
    trimLayout->addWidget(m_vCtrlTrimline->view());
    grid->addWidget(trimBack, row++, 0, 1, 4);
    HLResponderChain::hlAdjustResponderChain(m_vCtrlTrimline.get(), m_vCtrlTrimline->view(), {});

    btnTrimStart = new QPushButton(tr("Set Start"), base);
    edtTrimStart = new QLineEdit(base);
    btnTrimEnd = new QPushButton(tr("Set End"), base);
    edtTrimEnd = new QLineEdit(base);
    connect(btnTrimStart, &QPushButton::clicked, this, &HLAudioEditVCtrl::trimStart);
    connect(btnTrimEnd, &QPushButton::clicked, this, &HLAudioEditVCtrl::trimEnd);
    grid->addWidget(btnTrimStart, row, 0, 1, 2);
    grid->addWidget(edtTrimStart, row++, 2, 1, 2);
    grid->addWidget(btnTrimEnd, row, 0, 1, 2);
    grid->addWidget(edtTrimEnd, row++, 2, 1, 2);
    tldTrimDuration = caption(QString(), base);
    grid->addWidget(caption(tr("Duration"), base), row, 0, 1, 2);
    grid->addWidget(tldTrimDuration, row++, 2, 1, 2);

    // Start is clamped to [0, trim end] and turned into a ratio of the whole clip. Example: a 20 s
    // clip with its end at 15 s and 18 typed gives 15 / 20 = 0.75. apply only runs with a clip
    // open, so edit is not null here.
    p_typedTime(edtTrimStart, [this](float seconds) {
        const auto edit = p_edit();
        const float ratio = std::clamp(std::clamp(seconds, 0.0f, edit->dTrimMax()) / edit->dDuration(), 0.0f, 1.0f);
        p_write(HLChange::Timing, [edit, ratio] { edit->updateTrimRatioMin(ratio); }, [this] { p_trimShown(); });
    });
    // End is clamped to [trim start, clip duration]. Example: a 20 s clip starting at 5 s with 3
    // typed gives 5 / 20 = 0.25.
    p_typedTime(edtTrimEnd, [this](float seconds) {
        const auto edit = p_edit();
        const float ratio =
            std::clamp(std::clamp(seconds, edit->dTrimMin(), edit->dDuration()) / edit->dDuration(), 0.0f, 1.0f);
        p_write(HLChange::Timing, [edit, ratio] { edit->updateTrimRatioMax(ratio); }, [this] { p_trimShown(); });
    });
}

void HLAudioEditVCtrl::p_buildFade(QWidget *base, QGridLayout *grid, int &row)
{
    ppBtnFadeIn = new QComboBox(base);
    ppBtnFadeOut = new QComboBox(base);
    for (int i = 0; i < kFadeChoices; ++i) {
        // The plural starts at 2: "0 second", "1 second", "2 seconds".
        const QString title = QStringLiteral("%1 %2").arg(i).arg(i > 1 ? tr("seconds") : tr("second"));
        ppBtnFadeIn->addItem(title);
        ppBtnFadeOut->addItem(title);
    }
    // activated fires only on the user's choice, so setCurrentIndex in p_setupInterfaceFade writes
    // nothing back.
    connect(ppBtnFadeIn, &QComboBox::activated, this, &HLAudioEditVCtrl::fadeIn);
    connect(ppBtnFadeOut, &QComboBox::activated, this, &HLAudioEditVCtrl::fadeOut);
    grid->addWidget(caption(tr("Fade In"), base), row, 0, 1, 2);
    grid->addWidget(ppBtnFadeIn, row++, 2, 1, 2);
    grid->addWidget(caption(tr("Fade Out"), base), row, 0, 1, 2);
    grid->addWidget(ppBtnFadeOut, row++, 2, 1, 2);
}

void HLAudioEditVCtrl::p_buildVolume(QWidget *base, QGridLayout *grid, int &row)
{
    sldVolume = new QSlider(Qt::Horizontal, base);
    sldVolume->setRange(0, 300); // percent of the clip's own loudness
    // valueChanged also fires on setValue; p_setupInterfaceVolume blocks it and audioVolume skips
    // a value equal to the stored one.
    connect(sldVolume, &QSlider::valueChanged, this, &HLAudioEditVCtrl::audioVolume);
    edtVolume = new QLineEdit(base);
    edtVolume->setFixedWidth(60);
    grid->addWidget(caption(tr("Volume"), base), row, 0);
    grid->addWidget(sldVolume, row, 1, 1, 2);
    grid->addWidget(edtVolume, row++, 3);
    m_volumeField = new HLTypedNumberField(edtVolume, 0, {true, 0, 300}, QStringLiteral("%"));
    // The field is in percent and the model holds a factor: 150 becomes 1.5. With no clip, the
    // field is only redrawn, which puts back 0.
    m_volumeField->setupValue([this](float percent) {
        const float factor = percent / 100.0f;
        if (const auto edit = p_edit())
            p_write(HLChange::Style, [edit, factor] { edit->setDVolume(factor); }, [this] { p_volumeShown(); });
        else
            p_volumeShown();
    });
}

void HLAudioEditVCtrl::p_buildPlace(QWidget *base, QGridLayout *grid, int &row)
{
    // Shown only for an audio line in play mode 1 (see startEditing).
    vCustomBack = new QWidget(base);
    vCustomBack->setObjectName(QStringLiteral("vCustomBack"));
    auto *custom = new QGridLayout(vCustomBack);
    custom->setContentsMargins(0, 0, 0, 0);
    edtPlayStart = new QLineEdit(vCustomBack);
    edtPlayEnd = new QLineEdit(vCustomBack);
    edtPlayRepeat = new QLineEdit(vCustomBack);
    custom->addWidget(caption(tr("Play Start"), vCustomBack), 0, 0);
    custom->addWidget(edtPlayStart, 0, 1);
    custom->addWidget(caption(tr("Play End"), vCustomBack), 1, 0);
    custom->addWidget(edtPlayEnd, 1, 1);
    custom->addWidget(caption(tr("Repeat"), vCustomBack), 2, 0);
    custom->addWidget(edtPlayRepeat, 2, 1);
    grid->addWidget(vCustomBack, row++, 0, 1, 4);
    m_repeatField = new HLTypedNumberField(edtPlayRepeat, 2, {true, 0, FLT_MAX});
    // Only the play end is written; start stays and the end is set to cover repeat times the kept
    // duration from it.
    m_repeatField->setupValue([this](float repeat) {
        if (!m_oItem)
            return;
        const float kept = m_oItem->dTrimDuration();
        const float start = m_oItem->dPlayMin();
        // Without a kept part the clip plays nothing past its start.
        const float end = HLPreviewTimes::repeatedEnd(start, kept, repeat).value_or(start);
        p_write(HLChange::Timing, [clip = m_oItem, end] { clip->setDPlayMax(end); }, [this] { p_placeShown(); });
    });
    p_typedTime(edtPlayStart, [this](float seconds) {
        // The typed time is handed to the clip as is; the pane does no clamping of its own here.
        p_write(HLChange::Timing, [clip = m_oItem, seconds] { clip->setDPlayMin(seconds); }, [this] { p_placeShown(); });
    });
    p_typedTime(edtPlayEnd, [this](float seconds) {
        p_write(HLChange::Timing, [clip = m_oItem, seconds] { clip->setDPlayMax(seconds); }, [this] { p_placeShown(); });
    });
}

void HLAudioEditVCtrl::p_typedTime(QLineEdit *field, const std::function<void(float seconds)> &apply)
{
    // Editing begins when the field takes the focus or is first typed into: the text the pane
    // showed is kept, and the preview tick leaves the field alone until editing ends.
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this, field] {
        if (m_oEditingUI != field)
            p_beginTyping(field);
    });
    // Fires on Return or on leaving the field, and only ends an entry that began in this field.
    connect(field, &QLineEdit::editingFinished, this, [this, field, apply] {
        if (m_oEditingUI != field)
            return;
        // The typing state is cleared before apply, so the refresh after the write can show the
        // stored value in this field again.
        m_oEditingUI = nullptr;
        const QString kept = m_strTempStringValue;
        m_strTempStringValue.clear();
        // Leaving a field unchanged writes nothing, so the shown (rounded) time never drifts
        // the model; a time that is no finite, non-negative number gets the kept text back.
        if (m_oItem && field->text() != kept) {
            if (const std::optional<float> seconds = HLMusicEditValues::typedSeconds(field->text()))
                apply(*seconds);
            else
                field->setText(kept);
        }
        if (field->hasFocus()) // Return ends one entry; the next begins at once
            p_beginTyping(field);
    });
}

void HLAudioEditVCtrl::p_beginTyping(QLineEdit *field)
{
    // Later refreshes skip this field until editing ends, and its last shown text is kept to
    // compare with or put back.
    m_oEditingUI = field;
    m_strTempStringValue = field->property(kShownText).toString();
}

void HLAudioEditVCtrl::p_showTime(QLineEdit *field, float seconds)
{
    const QString text = timeText(3, seconds);
    // Text and property are set together, so a field the user did not touch compares equal when
    // its editing ends.
    field->setProperty(kShownText, text);
    field->setText(text);
}

bool HLAudioEditVCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // A focus-in on any of the four time fields starts an entry; volume and repeat are left to
    // their HLTypedNumberField. The event is always passed on, never consumed.
    if (event->type() == QEvent::FocusIn && m_oEditingUI != watched)
        for (QLineEdit *field : {edtTrimStart, edtTrimEnd, edtPlayStart, edtPlayEnd})
            if (watched == field)
                p_beginTyping(field);
    return QObject::eventFilter(watched, event);
}

std::shared_ptr<HLAudioEdit> HLAudioEditVCtrl::p_edit() const
{
    // Null when no clip is open; startEditing only opens a clip that has an edit.
    return m_oItem ? m_oItem->oEdit() : nullptr;
}

QString HLAudioEditVCtrl::editingID() const
{
    return m_oItem ? m_oItem->strAUID() : QString();
}

void HLAudioEditVCtrl::startEditing(const QString &identifier)
{
    // Without a lookup, an identifier opens nothing.
    if (!m_blkLookup)
        return;
    const Target target = m_blkLookup(identifier);
    // A lookup with no clip for the identifier stops any clip being edited, since startEditing
    // with null stops first.
    startEditing(target.clip, target.mode);
}

void HLAudioEditVCtrl::startEditing(const std::shared_ptr<HLAudioItem> &clip, qint64 mode)
{
    if (clip == m_oItem)
        return;
    // Stopping first pauses and closes the previous clip's preview before the new resource opens;
    // a clip without an edit leaves the pane empty.
    stopEditing();
    if (!clip || !clip->oEdit())
        return;
    m_oItem = clip;
    const auto edit = clip->oEdit();
    m_oAudio.open(clip->oResource(), edit->dVolume());
    // The selection writes trim changes through the context's write hook and then calls
    // p_trimShown.
    m_oSelection = std::make_shared<HLTrimRecordSelection<HLAudioEdit>>(edit, m_context.write,
                                                                        p_whileAlive([this] { p_trimShown(); }));
    m_vCtrlTrimline->updatePlayer(m_oAudio.player());
    m_vCtrlTrimline->updateSeletions({m_oSelection});
    m_vCtrlTrimline->selectSeletion(m_oSelection);
    m_vCtrlTrimline->updateInterface();
    // The place section is shown for every mode other than 0; the panel height is refitted after
    // its visibility changes.
    vCustomBack->setVisible(mode != 0);
    m_layout->fitPanelHeight();
    p_setupInterfaceAll();
}

void HLAudioEditVCtrl::stopEditing()
{
    // The pause happens even with no clip, and before the clip is dropped.
    if (m_oAudio.isPlay())
        audioPlay();
    if (!m_oItem)
        return;
    // The clip is dropped before the refresh, so every control goes to zero and disabled.
    m_oItem.reset();
    m_oSelection.reset();
    m_oAudio.close();
    m_vCtrlTrimline->updatePlayer(nullptr);
    m_vCtrlTrimline->updateSeletions({});
    m_vCtrlTrimline->updateInterface();
    p_setupInterfaceAll();
}

void HLAudioEditVCtrl::audioPlay()
{
    // Toggles: a playing preview pauses; a paused one plays only with a clip open.
    if (m_oAudio.isPlay())
        m_oAudio.pause();
    else if (m_oItem)
        m_oAudio.play();
    p_setupInterfaceTrim();
}

void HLAudioEditVCtrl::p_playFeedback()
{
    const auto edit = p_edit();
    const auto &movie = m_oAudio.movie();
    if (!edit || !movie)
        return;
    // loopedTime gives a time to jump to when playback has left the kept part, and nothing
    // otherwise; the movie is then moved there.
    qint64 current = movie->currentTime();
    if (const auto jump = HLPreviewTimes::loopedTime(current, edit->dTrimMin(), edit->dTrimMax(),
                                                     zk_default_time_base())) {
        current = *jump;
        movie->setCurrentTime(current);
    }
    // The position is clamped into the kept part and then made relative to its start. Example: a
    // trim from 4 s with the preview at 6.5 s asks the clip for its volume at 2.5 s. A non-null
    // edit means m_oItem is set.
    const float now = std::clamp(float(zk_ff_time_to_double(current)), edit->dTrimMin(), edit->dTrimMax());
    m_oAudio.setVolume(m_oItem->localVolume(now - edit->dTrimMin()));
    p_setupInterfaceTrim();
}

void HLAudioEditVCtrl::trimStart()
{
    const auto edit = p_edit();
    if (!edit || !m_oAudio.player())
        return;
    // The trim start is set to the ratio the player reports for its current position.
    const float ratio = m_oAudio.player()->trimPlayRatio();
    p_write(HLChange::Timing, [edit, ratio] { edit->updateTrimRatioMin(ratio); }, [this] { p_trimShown(); });
}

void HLAudioEditVCtrl::trimEnd()
{
    const auto edit = p_edit();
    if (!edit || !m_oAudio.player())
        return;
    // The same ratio as in trimStart, written as the trim end.
    const float ratio = m_oAudio.player()->trimPlayRatio();
    p_write(HLChange::Timing, [edit, ratio] { edit->updateTrimRatioMax(ratio); }, [this] { p_trimShown(); });
}

void HLAudioEditVCtrl::fadeIn(int index)
{
    const auto edit = p_edit();
    // The index is the fade in whole seconds; indexes outside the choices are ignored.
    if (!edit || index < 0 || index >= kFadeChoices)
        return;
    p_write(HLChange::Style, [edit, index] { edit->setDFadeIn(float(index)); }, [this] { p_setupInterfaceFade(); });
}

void HLAudioEditVCtrl::fadeOut(int index)
{
    const auto edit = p_edit();
    if (!edit || index < 0 || index >= kFadeChoices)
        return;
    p_write(HLChange::Style, [edit, index] { edit->setDFadeOut(float(index)); }, [this] { p_setupInterfaceFade(); });
}

void HLAudioEditVCtrl::audioVolume()
{
    const auto edit = p_edit();
    if (!edit)
        return;
    const float volume = float(sldVolume->value()) / 100.0f;
    // A slider value equal to the stored volume writes nothing.
    if (volume == edit->dVolume())
        return;
    p_write(HLChange::Style, [edit, volume] { edit->setDVolume(volume); }, [this] { p_volumeShown(); });
}

void HLAudioEditVCtrl::p_trimShown()
{
    p_setupInterfaceTrim();
    p_setupInterfaceRepeat();
}

void HLAudioEditVCtrl::p_placeShown()
{
    p_setupInterfacePlay();
    p_setupInterfaceRepeat();
}

void HLAudioEditVCtrl::p_volumeShown()
{
    // The pane's preview plays at the clip's volume.
    if (const auto edit = p_edit())
        m_oAudio.setVolume(edit->dVolume());
    p_setupInterfaceVolume();
}

void HLAudioEditVCtrl::done()
{
    // Without an end hook, Done does nothing.
    if (m_context.end)
        m_context.end();
}

void HLAudioEditVCtrl::p_setupInterfaceAll()
{
    // Trim comes first and repeat last; repeat reads the play range, which nothing here changes in
    // between.
    p_setupInterfaceTrim();
    p_setupInterfaceFade();
    p_setupInterfaceVolume();
    p_setupInterfacePlay();
    p_setupInterfaceRepeat();
}

void HLAudioEditVCtrl::p_setupInterfaceTrim()
{
    const auto edit = p_edit();
    const bool editing = edit != nullptr;
    const bool playing = editing && m_oAudio.isPlay();
    const auto &movie = m_oAudio.movie();
    // Position and length are 0 with no clip or no movie.
    const float now = editing && movie ? float(zk_ff_time_to_double(movie->currentTime())) : 0.0f;
    const float length = editing && movie ? float(zk_ff_time_to_double(movie->duration())) : 0.0f;
    m_vCtrlTrimline->setBIsEnable(editing);
    // The casts give the list one element type.
    for (QWidget *control : {static_cast<QWidget *>(btnAudioPlay), static_cast<QWidget *>(btnTrimStart),
                             static_cast<QWidget *>(edtTrimStart), static_cast<QWidget *>(btnTrimEnd),
                             static_cast<QWidget *>(edtTrimEnd)})
        control->setEnabled(editing);
    m_vCtrlTrimline->updateInterface();
    btnAudioPlay->setIcon(HLNamedImage::icon(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    tldPlayTime->setText(timeText(3, now));
    tldPlayDuration->setText(timeText(2, length));
    // What the user is typing stays while the preview ticks.
    if (m_oEditingUI != edtTrimStart)
        p_showTime(edtTrimStart, editing ? edit->dTrimMin() : 0.0f);
    if (m_oEditingUI != edtTrimEnd)
        p_showTime(edtTrimEnd, editing ? edit->dTrimMax() : 0.0f);
    tldTrimDuration->setText(timeText(3, editing ? edit->trimDuration() : 0.0f));
}

void HLAudioEditVCtrl::p_setupInterfaceFade()
{
    const auto edit = p_edit();
    ppBtnFadeIn->setEnabled(edit != nullptr);
    ppBtnFadeOut->setEnabled(edit != nullptr);
    // Fades are truncated to whole seconds and kept within the choices: 2.7 s shows as index 2 and
    // 12 s as 9.
    const auto index = [](float seconds) { return std::clamp(int(seconds), 0, kFadeChoices - 1); };
    ppBtnFadeIn->setCurrentIndex(edit ? index(edit->dFadeIn()) : 0);
    ppBtnFadeOut->setCurrentIndex(edit ? index(edit->dFadeOut()) : 0);
}

void HLAudioEditVCtrl::p_setupInterfaceVolume()
{
    const auto edit = p_edit();
    sldVolume->setEnabled(edit != nullptr);
    edtVolume->setEnabled(edit != nullptr);
    const float volume = edit ? edit->dVolume() : 0.0f;
    // Blocked so that setting the slider does not call audioVolume, which would write the value
    // back.
    const QSignalBlocker block(sldVolume);
    // Rounded to whole percent: a factor of 1.234 shows as 123.
    sldVolume->setValue(qRound(volume * 100.0f));
    m_volumeField->setValue(volume * 100.0f);
}

void HLAudioEditVCtrl::p_setupInterfacePlay()
{
    const bool editing = m_oItem != nullptr;
    edtPlayStart->setEnabled(editing);
    edtPlayEnd->setEnabled(editing);
    if (m_oEditingUI != edtPlayStart)
        p_showTime(edtPlayStart, editing ? m_oItem->dPlayMin() : 0.0f);
    if (m_oEditingUI != edtPlayEnd)
        p_showTime(edtPlayEnd, editing ? m_oItem->dPlayMax() : 0.0f);
}

void HLAudioEditVCtrl::p_setupInterfaceRepeat()
{
    const bool editing = m_oItem != nullptr;
    edtPlayRepeat->setEnabled(editing);
    // The count comes from the play range and the kept duration; with no clip it is 0.
    const float repeat = editing ? HLMusicEditValues::repeatCount(m_oItem->dPlayMin(), m_oItem->dPlayMax(),
                                                                  m_oItem->dTrimDuration())
                                 : 0.0f;
    m_repeatField->setValue(repeat);
}
