/*
 * Keeps the audio row's cells in step with the audio line model and turns mouse actions on them
 * into edits. updateUI rebuilds the cells whenever the gate announces a line edit that places
 * audio. Choosing, deleting and reordering go through m_vChosenView and the gate's perform. File
 * drops are only posted as a notification for another object to import. The host learns of changes
 * through the optional warning, status, edit and content callbacks, each of which is skipped when
 * unset.
 */
#include "SourceHL/Control/HLAudiolineVCtrl.h"

#include "Platform/Foundation/HLNotificationCenter.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Model/Audioline/HLAudioItem.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/View/HLAudioItemView.h"
#include "SourceHL/View/HLAudiolineBackView.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLLineGeometry.h"
#include "SourceHL/View/UIHashableProtocol.h"

#include <QMimeData>
#include <QMouseEvent>

const QString AudiolineVCtrlBackInsertNotification = QStringLiteral("AudiolineVCtrlBackInsertNotification");

HLAudiolineVCtrl::HLAudiolineVCtrl(HLEditGate &gate, QObject *parent)
    : QObject(parent), m_gate(gate), m_view(new HLAudiolineBackView)
{
    QPointer<HLAudiolineVCtrl> self(this);
    m_view->setUpMouseDrop([self](HLAudiolineBackView *, qint64 index, const std::optional<QStringList> &paths) {
        if (!self)
            return;
        // The drop index is turned into a clip's AUID at once. Without a model the target is a
        // null string, so no "AUID" entry is posted and an in-row move gets a null target.
        const QString target = self->m_oAudioline ? self->m_oAudioline->audioItemIDAt(index) : QString();
        self->p_tbMouseDrop(target, paths);
    });
    m_iSubscription = m_gate.subscribe([self](const HLChange::Note &note) {
        if (self && note.isLineEdit() && note.places(HLChange::Audioline))
            self->updateUI();
    });
}

HLAudiolineVCtrl::~HLAudiolineVCtrl()
{
    m_gate.unsubscribe(m_iSubscription);
    // The view is made here without a parent, so the controller deletes it. If it was already
    // destroyed, the QPointer yields null and the delete does nothing.
    delete m_view.data();
}

void HLAudiolineVCtrl::setupStatus(std::function<void(const QString &)> status, std::function<void()> edit,
                                   std::function<void()> content)
{
    m_blkStatus = std::move(status);
    m_blkEdit = std::move(edit);
    m_blkContent = std::move(content);
}

void HLAudiolineVCtrl::updateModel(const std::shared_ptr<HLAudiolineItem> &audioline)
{
    // Setting the same line again keeps the cells and the choice. A new line drops both, and its
    // clips appear only on the next updateUI.
    if (audioline == m_oAudioline)
        return;
    m_oAudioline = audioline;
    m_vChosenView.clear();
    for (HLAudioItemView *view : std::as_const(m_aryAudioItemViews))
        view->deleteLater();
    m_aryAudioItemViews.clear();
}

void HLAudiolineVCtrl::updateUI()
{
    QList<HLAudioItemView *> old = m_aryAudioItemViews;
    QList<HLAudioItemView *> views;
    if (m_oAudioline) {
        const qint64 type = m_oAudioline->enType();
        for (const auto &item : m_oAudioline->aryItems()) {
            const QString auid = item->strAUID();
            HLAudioItemView *view = hl_reuseView(old, auid, [&] { return p_makeCell(auid, item->strName()); });
            // A cell that could not be made takes no slot, because x comes from views.size(). For
            // example, if the third clip's cell fails, the fourth is placed at hl_audioCellX(2).
            if (!view)
                continue;
            view->setEnType(type);
            view->updateStart(item->dPlayMin(), item->dPlayMax());
            view->setGeometry(int(hl_audioCellX(views.size())), 0, int(kAudioCellWidth), int(kAudioCellHeight));
            view->show();
            views.append(view);
        }
    }
    // Cells still left in old after the loop are forgotten by the choice before they are hidden
    // and deleted, so a removed clip's cell cannot stay chosen.
    for (HLAudioItemView *gone : std::as_const(old)) {
        m_vChosenView.forget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_aryAudioItemViews = views;
    emit rebuilt();
}

HLAudioItemView *HLAudiolineVCtrl::p_makeCell(const QString &auid, const QString &name)
{
    // A clip whose music has no name still gets its cell, named by nothing.
    HLAudioItemView *view = HLAudioItemView::audioItemViewOf(auid, name.isNull() ? QStringLiteral("") : name, m_view);
    if (!view)
        return nullptr;
    QPointer<HLAudiolineVCtrl> self(this);
    view->setUpMouseDown(
        [self](HLAudioItemView *v, QMouseEvent *e) {
            if (self)
                self->p_aiMouseDown(v, e);
        },
        [self](HLAudioItemView *v, QMouseEvent *e) {
            if (self)
                self->p_aiMouseDragged(v, e);
        },
        nullptr);
    return view;
}

void HLAudiolineVCtrl::clear()
{
    m_vChosenView.clear();
}

QString HLAudiolineVCtrl::strAUID() const
{
    return m_vChosenView.strID();
}

void HLAudiolineVCtrl::deleteTheChosen()
{
    if (!isThereChosen())
        return;
    p_audiolineWarning();
    // The AUID is read before perform, because the gate's announcement rebuilds the cells during
    // the edit and can change the choice.
    const QString auid = strAUID();
    m_gate.perform(HLChange::Structure | HLChange::Audioline, [&] {
        m_oAudioline->remove(auid);
        m_oAudioline->arrange();
    });
    // After the removal, nothing is left chosen, and the status callback reports that cleared
    // choice.
    clear();
    p_audiolineStatus();
    p_audiolineContent();
}

void HLAudiolineVCtrl::p_aiMouseDown(HLAudioItemView *view, QMouseEvent *event)
{
    // This is read before choose(), so a double click opens the editor only on a clip that was
    // already chosen before this press.
    const bool wasChosen = view->bIsChosen();
    if (m_vChosenView.choose(view))
        p_audiolineStatus();
    if (wasChosen && event->type() == QEvent::MouseButtonDblClick)
        p_audiolineEdit();
    // Reset on every press, so each press can start at most one drag.
    m_bDidDrag = false;
}

void HLAudiolineVCtrl::p_aiMouseDragged(HLAudioItemView *, QMouseEvent *event)
{
    // The first drag event of a press carries the chosen clip; the row changes on the drop.
    HLAudioItemView *view = m_vChosenView.view();
    if (m_bDidDrag || !view)
        return;
    m_bDidDrag = true;
    const QPoint hotSpot = view->mapFromGlobal(event->globalPosition()).toPoint();
    // Starts an in-app drag carrying only the audio line's type and a picture of the cell. A later
    // drop on the row reaches p_tbMouseDrop, and a drop without paths is handled there as a move
    // of the chosen clip.
    HLInsideDrag::begin(view, HLInsideDrag::mimeDataOf({HLInsideDrag::kAudiolineInsidePboardType}, hotSpot),
                         view->grab(), hotSpot);
}

void HLAudiolineVCtrl::p_tbMouseDrop(const QString &target, const std::optional<QStringList> &paths)
{
    p_audiolineWarning();
    // Dropped files are not checked or placed here: their import happens wherever the notification
    // is observed.
    if (paths) {
        QVariantMap info{{QStringLiteral("Paths"), *paths}};
        if (!target.isNull())
            info.insert(QStringLiteral("AUID"), target);
        HLNotificationCenter::defaultCenter().post(AudiolineVCtrlBackInsertNotification, info);
        return;
    }
    // A drop inside the row with no model or nothing chosen changes nothing and skips the content
    // callback.
    if (!m_oAudioline || !isThereChosen())
        return;
    const QString auid = strAUID();
    m_gate.perform(HLChange::Structure | HLChange::Audioline, [&] {
        // The target is passed to move as it is, including a null one from a drop past the last
        // clip.
        m_oAudioline->move(auid, target);
        m_oAudioline->arrange(); // a clip moved before another must not overlap it
    });
    p_audiolineContent();
}

void HLAudiolineVCtrl::p_audiolineWarning()
{
    if (m_blkWarning)
        m_blkWarning();
}

void HLAudiolineVCtrl::p_audiolineStatus()
{
    if (m_blkStatus)
        m_blkStatus(strAUID());
}

void HLAudiolineVCtrl::p_audiolineEdit()
{
    if (m_blkEdit)
        m_blkEdit();
}

void HLAudiolineVCtrl::p_audiolineContent()
{
    if (m_blkContent)
        m_blkContent();
}
