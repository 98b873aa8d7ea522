/*
 * Keeps one cell per title of a text line model, rebuilds the cells from it, and turns mouse
 * gestures on them into model edits. Every edit goes through the gate. A slide is one gesture: it
 * begins on the first move and ends on release, or when the cell is carried off the line. A drop
 * and a delete are single performs. The gate's announcements call updateUI, which reuses cells by
 * title ID, so a cell outlives edits that keep its title. The owner hears of choices, seeks,
 * editing and content changes only through the blocks set by setupWarning and setupStatus.
 */
#include "SourceHL/Control/HLTextlineVCtrl.h"

#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLTextItemView.h"
#include "SourceHL/View/HLTextlineBackView.h"
#include "SourceHL/View/UIHashableProtocol.h"

#include <QMimeData>
#include <QMouseEvent>

HLTextlineVCtrl::HLTextlineVCtrl(HLEditGate &gate, QObject *parent)
    : QObject(parent), m_gate(gate), m_view(new HLTextlineBackView)
{
    // The lambdas capture a guarded pointer rather than this, so a call that comes after the
    // controller is gone does nothing.
    QPointer<HLTextlineVCtrl> self(this);
    m_view->setUpMouseDrop([self](HLTextlineBackView *, double x) {
        if (self)
            self->p_drop(x);
    });
    // A title's cell shows its text: a change of its look shows there too.
    m_iSubscription = m_gate.subscribe([self](const HLChange::Note &note) {
        // A style change counts only when it touches the text line. Together with an edit that
        // places titles on the line, these are the notes that rebuild the cells.
        const bool restyled = (note.kinds & HLChange::Style) && note.touches(HLChange::Textline);
        if (self && note.isLineEdit() && (note.places(HLChange::Textline) || restyled))
            self->updateUI();
    });
}

HLTextlineVCtrl::~HLTextlineVCtrl()
{
    // Unsubscribing drops the gate's hold on the lambda before the controller's members go.
    m_gate.unsubscribe(m_iSubscription);
    delete m_view.data(); // null when its host went first
}

void HLTextlineVCtrl::setupStatus(std::function<void(const QString &)> status,
                                  std::function<void(HLTextItemView *)> seek, std::function<void()> edit,
                                  std::function<void()> content)
{
    m_blkStatus = std::move(status);
    m_blkSeek = std::move(seek);
    m_blkEdit = std::move(edit);
    m_blkContent = std::move(content);
}

void HLTextlineVCtrl::updateModel(const std::shared_ptr<HLTextlineItem> &textline)
{
    // The same model keeps the cells. A different one, or null, drops them all and empties the
    // choice, and nothing shows until updateUI builds anew.
    if (textline == m_oTextline)
        return;
    m_oTextline = textline;
    // The choice is emptied before the cells it may point at are scheduled for deletion.
    m_vChosenView.clear();
    for (HLTextItemView *view : std::as_const(m_aryTextItemViews))
        view->deleteLater(); // one of them may be handling the event that got us here
    m_aryTextItemViews.clear();
}

void HLTextlineVCtrl::updateUI()
{
    // old serves as the pool of cells to reuse by title ID; whatever is left in it after the loop
    // is treated as gone.
    QList<HLTextItemView *> old = m_aryTextItemViews;
    QList<HLTextItemView *> views;
    // With no model the item list is empty, so every existing cell falls to the gone pass below.
    const auto items = m_oTextline ? m_oTextline->aryItems() : HLTextlineItem::Items();
    for (const auto &item : items) {
        const QString ttid = item->strTTID();
        HLTextItemView *view = hl_reuseView(old, ttid, [&] { return p_makeCell(ttid); });
        // An item whose cell could not be made is skipped, and the rest of the line is still
        // built.
        if (!view)
            continue;
        view->update(item->oTextEdit() ? item->oTextEdit()->strText() : QString());
        // The cell spans the title's line range on x: a min of 120 and a max of 300 give a frame
        // at x 120, 180 wide, one row high.
        const double min = item->dLineMin();
        const double max = item->dLineMax();
        view->setFrame(QRectF(min, 0, max - min, kTextlineRowHeight));
        view->show();
        views.append(view);
    }
    for (HLTextItemView *gone : std::as_const(old)) {
        // The choice is told to drop a gone cell before the cell is hidden and deleted.
        m_vChosenView.forget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_aryTextItemViews = views;
    emit rebuilt();
}

HLTextItemView *HLTextlineVCtrl::p_makeCell(const QString &ttid)
{
    HLTextItemView *view = HLTextItemView::textlineItemViewOf(ttid, m_view);
    // A null cell is passed on, and updateUI then skips that item.
    if (!view)
        return nullptr;
    QPointer<HLTextlineVCtrl> self(this);
    view->setUpMouseDown(
        [self](HLTextItemView *v, QMouseEvent *e) {
            if (self)
                self->p_tiMouseDown(v, e);
        },
        [self](HLTextItemView *v, QMouseEvent *e) {
            if (self)
                self->p_tiMouseDragged(v, e);
        },
        [self](HLTextItemView *v, QMouseEvent *e) {
            if (self)
                self->p_tiMouseUp(v, e);
        });
    return view;
}

void HLTextlineVCtrl::clear()
{
    m_vChosenView.clear();
}

QString HLTextlineVCtrl::strTTID() const
{
    return m_vChosenView.strID();
}

void HLTextlineVCtrl::deleteTheChosen()
{
    if (!isThereChosen())
        return;
    // The warning runs before the edit so the owner can stop playing first.
    p_textlineWarning();
    const QString ttid = strTTID();
    m_gate.perform(HLChange::Structure | HLChange::Textline, [&] { m_oTextline->remove(ttid); });
    // The choice is emptied after the remove, since the chosen title no longer exists.
    clear();
    p_textlineStatus();
    p_textlineContent();
}

void HLTextlineVCtrl::p_tiMouseDown(HLTextItemView *view, QMouseEvent *event)
{
    // wasChosen is read before choose changes it. A double click opens the editor only on a title
    // that was already chosen, so the first click of a pair only chooses.
    const bool wasChosen = view->bIsChosen();
    // Status and seek go out only when choose reports a change, so pressing the chosen title again
    // sends neither.
    if (m_vChosenView.choose(view)) {
        p_textlineStatus();
        p_textlineSeek(view);
    }
    // Each press resets the gesture flags, so no change or drag from an earlier press carries
    // over.
    m_bDidChange = false;
    m_bDidDrag = false;
    m_bDragPrepared = false;
    // A double click returns before a drag is prepared, so m_bDragPrepared stays false and its
    // move events are ignored.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (wasChosen)
            p_textlineEdit();
        return;
    }
    if (!m_oTextline || !isThereChosen())
        return;
    // The press is mapped into the row's coordinates, the space the cell frames use, so x compares
    // directly with minX and maxX.
    const double x = view->mapTo(m_view, event->position()).x();
    const QRectF frame = view->frame();
    const double minX = frame.x();
    const double maxX = frame.x() + frame.width();
    const QString ttid = view->strID();
    // The drag is prepared from the press position, the cell's current edges and the bounds read
    // from the model for this title's neighbours.
    m_drag = hl_textlineDragOf(x, minX, maxX, m_oTextline->lastLineMaxOf(ttid), m_oTextline->nextLineMinOf(ttid));
    m_bDragPrepared = true;
}

void HLTextlineVCtrl::p_tiMouseDragged(HLTextItemView *, QMouseEvent *event)
{
    // A press that prepared no drag (a double click) must not move with an older one's bounds.
    HLTextItemView *view = m_vChosenView.view();
    if (!m_bDragPrepared || !view || !m_oTextline)
        return;
    p_textlineWarning();
    m_bDidChange = true;
    const QRectF frame = view->frame();
    const double x = view->mapTo(m_view, event->position()).x();
    // Once a move has been handed to drag and drop, later move events of the same press do
    // nothing.
    if (m_drag.enDrag == TextlineDragMove && m_bDidDrag)
        return;
    const HLTextlineDragStep step = hl_textlineDragged(m_drag, x, frame.x(), frame.x() + frame.width());
    // startsDrop means the cell left the line; a drag and drop takes over from the slide.
    if (step.startsDrop) {
        // Carried off the line: no release will come, so the slide so far ends here.
        m_gate.endGesture();
        m_bDidDrag = true;
        p_beginDrag(view);
        return;
    }
    const QString ttid = view->strID();
    // The slide from press to release is one edit; each step only moves the preview.
    if (!m_gate.isInGesture())
        m_gate.beginGesture(HLChange::Note(HLChange::Timing | HLChange::Textline, ttid));
    m_gate.step(HLChange::Note(HLChange::Timing | HLChange::Textline, ttid),
                [textline = m_oTextline, ttid, step] { textline->textItemReMin(ttid, step.lineMin, step.lineMax); });
    view->setFrame(QRectF(step.lineMin, frame.y(), step.lineMax - step.lineMin, frame.height()));
}

void HLTextlineVCtrl::p_beginDrag(HLTextItemView *view)
{
    // The hot spot's x is the drag's dDragDel and its y is half the cell's height.
    const QPoint hotSpot(int(m_drag.dDragDel), int(view->height() / 2));
    HLInsideDrag::begin(view, HLInsideDrag::mimeDataOf({HLInsideDrag::kTextlineInsidePboardType}, hotSpot),
                         view->grab(), hotSpot);
}

void HLTextlineVCtrl::p_tiMouseUp(HLTextItemView *, QMouseEvent *)
{
    // Every release ends the gesture; the content block runs only if the press moved a cell.
    m_gate.endGesture();
    if (m_bDidChange)
        p_textlineContent();
    m_bDragPrepared = false;
}

void HLTextlineVCtrl::p_drop(double x)
{
    // A drop only moves the chosen title; with no choice or no model it is ignored.
    if (!isThereChosen() || !m_oTextline)
        return;
    p_textlineWarning();
    const QString ttid = strTTID();
    // The drop x, in row coordinates, is narrowed to float for the title's new start.
    m_gate.perform(HLChange::Timing | HLChange::Textline, [&] { m_oTextline->textItemReStart(ttid, float(x)); });
    p_textlineContent();
}

void HLTextlineVCtrl::p_textlineWarning()
{
    if (m_blkWarning)
        m_blkWarning();
}

void HLTextlineVCtrl::p_textlineStatus()
{
    if (m_blkStatus)
        m_blkStatus(strTTID());
}

void HLTextlineVCtrl::p_textlineSeek(HLTextItemView *view)
{
    if (m_blkSeek)
        m_blkSeek(view);
}

void HLTextlineVCtrl::p_textlineEdit()
{
    if (m_blkEdit)
        m_blkEdit();
}

void HLTextlineVCtrl::p_textlineContent()
{
    if (m_blkContent)
        m_blkContent();
}
