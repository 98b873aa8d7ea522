/*
 * Runs the image editor pane. It attaches to one render item, keeps a copy to detect changes when
 * editing stops, and builds a display item that draws with the item's records. It places its
 * display widget over a host. Crop, rotation and effect edits compare with the record first;
 * otherwise they go through p_write with a follow-up that refreshes controls and the picture.
 * Frames are y-up: m_rctImageDisplay is computed inside vImageBack and turned into widget geometry
 * by qtRectOf. stopEditing marks the item dirty when it differs from the copy, then detaches
 * everything.
 */
#include "SourceHL/Editors/HLImageEditVCtrl.h"

#include "Frameworks/Korvane/ZKFFMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Platform/Imaging/ParallelRows.h"
#include "SourceHL/Editors/HLCropBackView.h"
#include "SourceHL/Editors/HLCropView.h"
#include "SourceHL/Editors/HLEditPaneLayout.h"
#include "SourceHL/Editors/HLTrimlineProtocols.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "SourceHL/Editors/HLTypedNumberField.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Timeline/HLRenderEditCrop.h"
#include "SourceHL/Model/Timeline/HLRenderEditEffect.h"
#include "SourceHL/Model/Timeline/HLRenderEditRotate.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLDisplayView.h"

#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

using HLImageEditGeometry::Rect;

namespace {

// A y-up frame in a parent of height parentHeight as the widget's geometry.
QRect qtRectOf(const Rect &r, int parentHeight)
{
    // Flips y into Qt's y-down: e.g. parent height 100, y 10, height 30 gives top 60.
    // toAlignedRect rounds outward to whole pixels.
    return QRectF(r.x, parentHeight - r.y - r.height, r.width, r.height).toAlignedRect();
}

// Sides before places: the record keeps a place inside the picture by the side it holds, so a
// place set first would be held back by the old side.
void storeCrop(HLRenderEditCrop &crop, const HLImageEditGeometry::CropRatios &ratios)
{
    crop.setDRatioW(ratios.w);
    crop.setDRatioH(ratios.h);
    crop.setDRatioX(ratios.x);
    crop.setDRatioY(ratios.y);
}

} // namespace

HLImageEditVCtrl::HLImageEditVCtrl(HLEditorContext context) : HLEditorPane(std::move(context))
{
    // The trimline's changes and drags call back into this pane.
    m_vCtrlTrimline = std::make_unique<HLTrimlineVCtrl>(HLTrimlineVCtrl::Editor);
    m_vCtrlTrimline->setupDidChange([this](HLTrimlineGeometry::TrimUnitType type) { p_trimlineDidChange(type); });
    m_vCtrlTrimline->setupDrag([this] { beginGesture(); }, [this] { endGesture(); });
    m_vCtrlTrimline->setBTrimSyncPlay(true);
    m_vCtrlTrimline->setBTrimLoopPlay(true);
    // Each movie tick runs p_playFeedback, which keeps the preview inside the trim.
    m_oVideo.setupTick([this] { p_playFeedback(); });
    // The widgets are built before p_setupInterfaceAll, which sets all of them.
    p_makePanel();
    p_makeDisplay();
    p_setupInterfaceAll();
}

HLImageEditVCtrl::~HLImageEditVCtrl()
{
    // Closed first so no tick calls p_playFeedback on a pane being torn down.
    m_oVideo.close();
    if (m_oDisplayItem)
        m_oDisplayItem->releaseLoaded();
    m_vCtrlTrimline.reset();
    // The pane's widgets go with it, out of the window or host they are in (unless those went first).
    delete m_ownDisplay;
    delete m_ownView;
}

bool HLImageEditVCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // Two objects are watched. A resize of vDisplay lays out the picture and strip again. A resize
    // of the host refits vDisplay while vDisplay is still its child.
    if (event->type() == QEvent::Resize) {
        if (watched == vDisplay)
            p_displayFrameDidChange();
        else if (watched == m_host && vDisplay->parent() == m_host)
            vDisplay->setGeometry(m_host->rect());
    }
    return QObject::eventFilter(watched, event);
}

QString HLImageEditVCtrl::editingID() const
{
    // Empty string with no item or no resource.
    return m_oItem && m_oItem->oResource() ? m_oItem->oResource()->strHashID() : QString();
}

bool HLImageEditVCtrl::isVideo() const
{
    // A video resource without a trim record counts as a photo here.
    return m_oItem && m_oItem->oResource() && m_oItem->oResource()->isVideo() && m_oItem->oTrim();
}

// Start and stop ----------------------------------------------------------------------------

void HLImageEditVCtrl::startEditing(const QString &identifier)
{
    // An unset contents hook, or no timeline, leaves the pane as it is.
    if (!m_context.contents)
        return;
    const HLProjectContents contents = m_context.contents();
    if (!contents.timeline)
        return;
    const auto items = contents.timeline->renderItemsOf({identifier});
    // When several render items match the identifier, the last one is edited.
    if (!items.isEmpty() && items.last())
        startEditing(items.last(), m_context.previewHost);
}

void HLImageEditVCtrl::startEditing(const std::shared_ptr<HLRenderItem> &item, QWidget *host)
{
    if (!item || item == m_oItem)
        return;
    m_oItem = item;
    // Snapshot that stopEditing compares against to decide whether to mark the item dirty.
    m_oCopy = item->copy();
    // The records are set after the copy, so the display item draws with the same records the
    // edits write to.
    m_oDisplayItem = item->copy();
    m_oDisplayItem->setOCrop(item->oCrop());
    m_oDisplayItem->setORotate(item->oRotate());
    m_oDisplayItem->setOEffect(item->oEffect());
    m_oDisplayItem->setOTrim(item->oTrim());

    // If the movie does not open, the trim, sound and play-strip sections stay hidden.
    const bool video = isVideo() && m_oVideo.open(item->oResource(), item->oTrim()->dVolume());
    vImageDisplay->show();
    vImageCrop->show();
    vTrim->setVisible(video);
    vVideo->setVisible(video);
    vVideoBack->setVisible(video);
    // Refit after sections change visibility.
    m_layout->fitPanelHeight();

    if (video) {
        auto selection = std::make_shared<HLTrimRecordSelection<HLRenderEditTrim>>(
            item->oTrim(), m_context.write, p_whileAlive([this] { p_setupInterfaceTrim(); }));
        // The player first, then the selection list, then the selection to show.
        m_vCtrlTrimline->updatePlayer(m_oVideo.player());
        m_vCtrlTrimline->updateSeletions({selection});
        m_vCtrlTrimline->selectSeletion(selection);
    } else {
        m_vCtrlTrimline->updatePlayer(nullptr);
        m_vCtrlTrimline->updateSeletions({});
    }
    m_vCtrlTrimline->updateInterface();
    p_setupInterfaceAll();
    // The display is placed last, once the controls and the trimline have the new item.
    p_updateDisplaySuperview(host);
    m_layout->sclEdit()->verticalScrollBar()->setValue(0);
}

void HLImageEditVCtrl::stopEditing()
{
    // Playback stops even when no item is edited.
    if (m_oVideo.isPlay())
        videoPlay();
    if (!m_oItem)
        return;
    // The renderers draw an item again when its generation rises; an editor never lowers it.
    // Compared in the write, which comes after any step of a drag still held.
    p_write(HLChange::None, [item = m_oItem, copy = m_oCopy] {
        if (!item->isEqual(*copy))
            item->makeDirty();
    });
    m_oItem.reset();
    m_oCopy.reset();
    // Never null here: startEditing sets it together with m_oItem.
    m_oDisplayItem->releaseLoaded();
    m_oDisplayItem.reset();
    m_oVideo.close();
    m_vCtrlTrimline->updatePlayer(nullptr);
    m_vCtrlTrimline->updateSeletions({});
    m_vCtrlTrimline->updateInterface();
    p_setupInterfaceAll();
    p_updateDisplaySuperview(nullptr);
}

void HLImageEditVCtrl::done()
{
    if (m_context.end)
        m_context.end();
}

// Display -----------------------------------------------------------------------------------

void HLImageEditVCtrl::p_updateDisplaySuperview(QWidget *host)
{
    // m_host is a QPointer, so a destroyed host is null and skipped.
    if (m_host)
        m_host->removeEventFilter(this);
    vDisplay->hide();
    // With a null host, the display stays hidden and without a parent.
    vDisplay->setParent(nullptr);
    m_host = host;
    if (!host)
        return;
    vDisplay->setParent(host);
    // Fills the host; later host resizes reach eventFilter.
    vDisplay->setGeometry(host->rect());
    host->installEventFilter(this);
    vDisplay->show();
    // Raised above the host's other children so the editor covers the preview.
    vDisplay->raise();
    p_displayFrameDidChange();
    p_updateImageCropFrame();
    p_updateImageDisplay();
}

void HLImageEditVCtrl::p_displayFrameDidChange()
{
    const int width = vDisplay->width();
    const int height = vDisplay->height();
    // The play strip takes space only for a video. vVideoBack is always placed at the bottom, even
    // though it is hidden for photos.
    const int strip = isVideo() ? kPlayStripHeight : 0;
    vImageBack->setGeometry(0, 0, width, height - strip);
    vImageCropBack->setGeometry(vImageBack->rect());
    vVideoBack->setGeometry(0, height - kPlayStripHeight, width, kPlayStripHeight);
    p_updateImageDisplayFrame();
    p_updateImageCropFrame();
}

void HLImageEditVCtrl::p_updateImageDisplayFrame()
{
    // Ratio 1 with no item.
    const float ratio = m_oItem ? m_oItem->renderDisplayRatio() : 1.0f;
    m_rctImageDisplay = HLImageEditGeometry::pictureFrameIn(
        {0, 0, double(vImageBack->width()), double(vImageBack->height())}, ratio);
    vImageDisplay->setGeometry(qtRectOf(m_rctImageDisplay, vImageBack->height()));
    // The crop view's scale is updated only when the reference frame has a width.
    if (const auto scale = p_resizeRatio())
        vImageCrop->setDResizeRatio(*scale);
}

std::optional<double> HLImageEditVCtrl::p_resizeRatio() const
{
    const Rect reference =
        HLImageEditGeometry::referenceFrame(isVideo(), m_oItem ? m_oItem->renderDisplayRatio() : 1.0f);
    if (!(reference.width > 0))
        return std::nullopt;
    // E.g. display 400 wide and reference 1600 give 0.25.
    return m_rctImageDisplay.width / reference.width;
}

void HLImageEditVCtrl::p_updateImageCropFrame()
{
    HLImageEditGeometry::CropRatios ratios;
    if (m_oItem) {
        const auto &crop = *m_oItem->oCrop();
        ratios = {crop.dRatioX(), crop.dRatioY(), crop.dRatioW(), crop.dRatioH()};
    }
    vImageCrop->setFrameRect({});
    vImageCrop->setLimitedRect(m_rctImageDisplay);
    // With no item, the default ratios are used.
    vImageCrop->setRctDisplayFrame(HLImageEditGeometry::ratioFrameIn(m_rctImageDisplay, ratios));
    vImageCropBack->update();
}

void HLImageEditVCtrl::p_syncCropRatio()
{
    // A display not laid out yet would turn any rectangle into the whole picture.
    const auto ratios = HLImageEditGeometry::cropRatiosOf(m_rctImageDisplay, vImageCrop->rctDisplayFrame());
    // Nothing is written with no item, or when cropRatiosOf gives no ratios.
    if (!m_oItem || !ratios)
        return;
    const auto crop = m_oItem->oCrop();
    const HLImageEditGeometry::CropRatios now{crop->dRatioX(), crop->dRatioY(), crop->dRatioW(), crop->dRatioH()};
    // Unchanged ratios write nothing, e.g. a click on the crop rectangle without moving it.
    if (*ratios == now)
        return;
    p_write(HLChange::Style, [crop, kept = *ratios] { storeCrop(*crop, kept); }, [this] { p_setupInterfaceCrop(); });
}

float HLImageEditVCtrl::p_nowSeconds() const
{
    // 0 with no open movie, so photos are drawn at time 0.
    return m_oVideo.isOpen() ? float(zk_ff_time_to_double(m_oVideo.movie()->currentTime())) : 0.0f;
}

void HLImageEditVCtrl::p_updateImageDisplay()
{
    if (!m_oDisplayItem)
        return;
    // A few milliseconds of filtering at most, done here alone: bands shared with the pool's
    // threads would have the window wait for threads that the running render keeps busy.
    const ImagingThreads::SerialBands serial;
    const QImage picture = m_oDisplayItem->editedPreviewImageAt(p_nowSeconds());
    // A null picture leaves the last one on screen.
    if (!picture.isNull())
        vImageDisplay->update(picture);
}

// Crop, rotation, effect --------------------------------------------------------------------

void HLImageEditVCtrl::resetCrop()
{
    if (!m_oItem)
        return;
    const auto crop = m_oItem->oCrop();
    const auto shown = [this] {
        p_setupInterfaceCrop();
        p_updateImageCropFrame();
    };
    if (p_isReset(*crop))
        shown();
    else
        p_write(HLChange::Style, [crop] { crop->reset(); }, shown);
}

// The picture frame is recomputed only when relayout is set. The crop controls and rectangle
// always follow, because the turn reset the crop.
void HLImageEditVCtrl::p_afterRotate(bool relayout)
{
    p_setupInterfaceRotate();
    p_updateImageDisplay();
    if (relayout)
        p_updateImageDisplayFrame();
    p_setupInterfaceCrop();
    p_updateImageCropFrame();
}

void HLImageEditVCtrl::rotateL()
{
    p_turn([](HLRenderEditRotate &rotate) { rotate.rotateL(); }, true);
}

void HLImageEditVCtrl::rotateR()
{
    p_turn([](HLRenderEditRotate &rotate) { rotate.rotateR(); }, true);
}

void HLImageEditVCtrl::resetRotate()
{
    if (!m_oItem)
        return;
    // When both records are already reset, nothing is written but the display is still refreshed.
    // A crop that is not reset still goes through p_turn, whose write clears it.
    if (p_isReset(*m_oItem->oRotate()) && p_isReset(*m_oItem->oCrop())) {
        p_afterRotate(true);
        return;
    }
    p_turn([](HLRenderEditRotate &rotate) { rotate.reset(); }, true);
}

// A flip acts on the picture as shown: on a quarter-turned one the record's other axis.
void HLImageEditVCtrl::rotateH()
{
    p_turn([](HLRenderEditRotate &rotate) { rotate.isNormal() ? rotate.flipH() : rotate.flipV(); }, false);
}

void HLImageEditVCtrl::rotateV()
{
    p_turn([](HLRenderEditRotate &rotate) { rotate.isNormal() ? rotate.flipV() : rotate.flipH(); }, false);
}

// Every turn and flip clears the crop, in the same change; a quarter turn lays the view out anew.
void HLImageEditVCtrl::p_turn(void (*turn)(HLRenderEditRotate &rotate), bool relayout)
{
    if (!m_oItem)
        return;
    p_write(
        HLChange::Style,
        [item = m_oItem, turn] {
            // The turn and the crop reset run in one write, on the records the item holds when the
            // write runs.
            turn(*item->oRotate());
            item->oCrop()->reset();
        },
        [this, relayout] { p_afterRotate(relayout); });
}

void HLImageEditVCtrl::effect(Effect which, float value)
{
    if (!m_oItem)
        return;
    p_write(
        HLChange::Style,
        [effect = m_oItem->oEffect(), which, value] {
            // Sharpness goes to the default branch, which also takes EffectCount.
            switch (which) {
            case Saturation: effect->setDSaturation(value); break;
            case Brightness: effect->setDBrightness(value); break;
            case Contrast: effect->setDContrast(value); break;
            case Hue: effect->setDHue(value); break;
            default: effect->setDSharpeness(value); break;
            }
        },
        [this] { p_effectShown(); });
}

void HLImageEditVCtrl::p_effectShown()
{
    p_setupInterfaceEffect();
    p_updateImageDisplay();
}

void HLImageEditVCtrl::resetEffect()
{
    if (!m_oItem)
        return;
    if (p_isReset(*m_oItem->oEffect()))
        p_effectShown();
    else
        p_write(HLChange::Style, [effect = m_oItem->oEffect()] { effect->reset(); }, [this] { p_effectShown(); });
}

void HLImageEditVCtrl::p_typedCrop(bool width, float pixels)
{
    if (!m_oItem)
        return;
    const QSizeF size = m_oItem->renderDisplaySize();
    const double side = width ? size.width() : size.height();
    // A picture with no shape on that side leaves the crop as it is.
    if (!(side > 0))
        return;
    // Kept as the crop view would keep it, so that the record and the view agree.
    const auto crop = m_oItem->oCrop();
    // Pixels become a ratio of the side, e.g. 960 of 1920 gives 0.5. The resize ratio falls back
    // to 1 when there is none.
    const HLImageEditGeometry::CropRatios kept = HLImageEditGeometry::typedCrop(
        {crop->dRatioX(), crop->dRatioY(), crop->dRatioW(), crop->dRatioH()}, width, float(pixels / side),
        m_rctImageDisplay, p_resizeRatio().value_or(1));
    p_write(HLChange::Style, [crop, kept] { storeCrop(*crop, kept); }, [this] {
        p_setupInterfaceCrop();
        p_updateImageCropFrame();
    });
}

// Controls ----------------------------------------------------------------------------------

void HLImageEditVCtrl::p_setupInterfaceAll()
{
    p_setupInterfaceCrop();
    p_setupInterfaceRotate();
    p_setupInterfaceEffect();
    p_setupInterfaceVideo();
    p_setupInterfaceTrim();
}

void HLImageEditVCtrl::p_setupInterfaceCrop()
{
    const bool editing = m_oItem != nullptr;
    QSizeF size;
    float w = 0, h = 0;
    if (editing) {
        size = m_oItem->renderDisplaySize();
        w = m_oItem->oCrop()->dRatioW();
        h = m_oItem->oCrop()->dRatioH();
    }
    // A typed side is clamped to the picture's.
    m_fieldCropW->setRange({true, 0, float(size.width())});
    m_fieldCropH->setRange({true, 0, float(size.height())});
    // With no item, size and ratios are 0, so both fields show cropPixels of 0.
    edtCropW->setText(QString::number(HLImageEditGeometry::cropPixels(size.width(), w)));
    edtCropH->setText(QString::number(HLImageEditGeometry::cropPixels(size.height(), h)));
    for (QWidget *control : std::initializer_list<QWidget *>{edtCropW, edtCropH, btnCropReset})
        control->setEnabled(editing);
}

void HLImageEditVCtrl::p_setupInterfaceRotate()
{
    for (QToolButton *button : {btnRotateL, btnRotateR, btnRotateH, btnRotateV, btnRotateReset})
        button->setEnabled(m_oItem != nullptr);
}

void HLImageEditVCtrl::p_setupInterfaceEffect()
{
    const bool editing = m_oItem != nullptr;
    // All effect values are zero when nothing is edited.
    std::array<float, EffectCount> values{};
    if (editing) {
        const auto &e = *m_oItem->oEffect();
        values = {e.dSaturation(), e.dBrightness(), e.dContrast(), e.dHue(), e.dSharpeness()};
    }
    for (int i = 0; i < EffectCount; ++i) {
        {
            // Blocked so the slider does not emit valueChanged. The text goes through
            // m_fieldEffect instead. E.g. 0.35 gives 35 steps.
            const QSignalBlocker blocker(sldEffect[i]);
            sldEffect[i]->setValue(qRound(values[i] * kEffectSteps));
        }
        m_fieldEffect[i]->setValue(values[i]);
        sldEffect[i]->setEnabled(editing);
        edtEffect[i]->setEnabled(editing);
    }
    btnEffectReset->setEnabled(editing);
}
