/*
 * Builds and keeps the timeline strip and turns clicks, drags and drops on it into model edits.
 * The strip holds a row view per slideshow item, with a cell per picture, and after each item that
 * has a transition a tile with one cell; all are placed left to right on the back view. updateUI
 * rebuilds the strip from the model, reusing views by ID from pools and deleting whatever the
 * model no longer names; it makes picture cells only for rows near the visible area, and
 * fillCellsInView adds them as rows scroll in. Two choices are kept, back views (rows and tiles)
 * and picture cells, each with a first-chosen anchor for shift clicks, and setting either one
 * clears both lists first. Moves and deletions go through the gate, while file drops are posted as
 * notifications. The owner hears of status, seeks, editing and content changes through the blocks.
 */
#include "SourceHL/Control/HLTimelineVCtrl.h"

#include "Platform/Foundation/HLNotificationCenter.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLEventHelper.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLInfoIndex.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/View/HLStripGeometry.h"
#include "SourceHL/View/HLTimelineBackView.h"
#include "SourceHL/View/HLTimelineSlideshowBackView.h"
#include "SourceHL/View/HLTimelineTransitionBackView.h"
#include "SourceHL/View/UIHashableProtocol.h"
#include "widgets/HLNamedImage.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

QString hashIDOf(const QWidget *view)
{
    // A widget that carries no hash ID gives an empty string, and the chosen-ID getters pass that
    // on.
    const auto *hashable = dynamic_cast<const UIHashableProtocol *>(view);
    return hashable ? hashable->UIHashID() : QString();
}

void setChosen(QWidget *view, bool chosen)
{
    // Only rows, tiles and picture cells carry a chosen flag; any other widget is left as it is.
    if (auto *row = qobject_cast<HLTimelineSlideshowBackView *>(view))
        row->setBIsChosen(chosen);
    else if (auto *tile = qobject_cast<HLTimelineTransitionBackView *>(view))
        tile->setBIsChosen(chosen);
    else if (auto *cell = qobject_cast<HLRenderItemView *>(view))
        cell->setBIsChosen(chosen);
}

// Mouse positions in the y-down widget against the y-up frames of the geometry.
QRect placed(const HLStripGeometry::Frame &frame, double parentHeight)
{
    // The geometry's frames count y upward from the bottom. A frame at y 10, 60 high, in a
    // 100-high parent lands with its top at 30.
    return QRect(int(frame.x), int(parentHeight - frame.y - frame.height), int(frame.width), int(frame.height));
}

// Puts view on parent at frame and shows it; a view already so placed is left alone, so that a
// rebuild after an edit touches only the views that moved.
void place(QWidget *view, QWidget *parent, const QRect &frame)
{
    // A reparented widget is hidden, which is why the hidden check comes after this step.
    if (view->parentWidget() != parent)
        view->setParent(parent);
    if (view->geometry() != frame)
        view->setGeometry(frame);
    if (view->isHidden())
        view->show();
}

} // namespace

HLTimelineVCtrl::HLTimelineVCtrl(HLEditGate &gate) : m_gate(gate), m_vTimelineBack(new HLTimelineBackView)
{
    m_vTimelineBack->setObjectName(QStringLiteral("vTimelineBack"));
    // The back view is one row high, the same height that placed flips frames against.
    m_vTimelineBack->setFixedHeight(int(HLStripGeometry::kRowHeight));
    QPointer<HLTimelineVCtrl> self(this);
    // Without a controller the map returns x unchanged.
    m_vTimelineBack->setUpMap([self](double x) { return self ? self->p_mapX(x) : x; },
                              [self](HLTimelineBackView *, double x, const QStringList &paths) {
                                  if (self)
                                      self->p_backDrop(x, paths);
                              });
    // Only edits that place items on the strip rebuild it.
    m_iSubscription = m_gate.subscribe([self](const HLChange::Note &note) {
        if (self && note.isLineEdit() && note.places(HLChange::Strip))
            self->updateUI();
    });
}

HLTimelineVCtrl::~HLTimelineVCtrl()
{
    m_gate.unsubscribe(m_iSubscription);
    delete m_vTimelineBack; // unless the window that holds it went first
}

void HLTimelineVCtrl::setupStatus(StatusBlock status, SeekBlock seek, Block edit, Block content)
{
    m_blkStatus = std::move(status);
    m_blkSeek = std::move(seek);
    m_blkEdit = std::move(edit);
    m_blkContent = std::move(content);
}

void HLTimelineVCtrl::updateModel(const std::shared_ptr<HLTimelineItem> &timeline)
{
    // The same model keeps every view. Another model drops all views and empties the lists, so
    // updateUI makes every view anew.
    if (timeline == m_oTimeline)
        return;
    m_oTimeline = timeline;
    // p_dropAllViews walks the lists and removes each view from the choice, so the lists are
    // emptied only after it.
    p_dropAllViews();
    m_arySlidBackViews.clear();
    m_aryTranBackViews.clear();
    m_arySlidItemViews.clear();
    m_aryTranItemViews.clear();
    m_aryBaseBackViews.clear();
}

HLTimelineSlideshowBackView *HLTimelineVCtrl::p_makeRow(const QString &ssid)
{
    // Handlers are attached when a row is made; a reused row keeps the ones it already has.
    auto *row = HLTimelineSlideshowBackView::backViewOf(ssid);
    QPointer<HLTimelineVCtrl> self(this);
    row->setUpMouseDown(
        [self](QWidget *view, QMouseEvent *event) {
            if (self)
                self->p_bbMouseDown(view, event);
        },
        [self](HLTimelineSlideshowBackView *view, qint64 index, const QStringList &paths) {
            if (self)
                self->p_sbMouseDrop(view, index, paths);
        });
    return row;
}

HLRenderItemView *HLTimelineVCtrl::p_makeCell(const QString &hashID, const QVariantMap &info, const QImage &mask)
{
    auto *cell = HLRenderItemView::renderItemViewOf(hashID);
    // The video mask is applied only when the picture's info marks it as a video.
    cell->updateThumb(info.value(kInfoKeySIThumb).value<HLStoredImage>(),
                      info.value(kInfoKeySIIsVid).toBool() ? mask : QImage());
    QPointer<HLTimelineVCtrl> self(this);
    cell->setUpMouseDown(
        [self](HLRenderItemView *view, QMouseEvent *event) {
            if (self)
                self->p_riMouseDown(view, event);
        },
        [self](HLRenderItemView *view, QMouseEvent *event) {
            if (self)
                self->p_riMouseDragged(view, event);
        },
        {});
    return cell;
}

void HLTimelineVCtrl::updateUI()
{
    // The current lists serve as pools; views still in them after the loop are treated as gone.
    QList<HLTimelineSlideshowBackView *> rowPool = m_arySlidBackViews;
    QList<HLTimelineTransitionBackView *> tilePool = m_aryTranBackViews;
    QList<HLRenderItemView *> cellPool = m_arySlidItemViews;
    QList<HLRenderItemView *> tileCellPool = m_aryTranItemViews;
    QList<HLTimelineSlideshowBackView *> rows;
    QList<HLTimelineTransitionBackView *> tiles;
    QList<QWidget *> base;
    QList<HLRenderItemView *> cells;
    QList<HLRenderItemView *> tileCells;

    // seen is empty when the back view is hidden, and then every row counts as in view.
    const std::optional<QRect> seen = p_areaInView();
    QSet<QString> had;
    // had holds the hash IDs of cells made before this rebuild, so a row that already had cells
    // keeps them when scrolled away.
    for (const HLRenderItemView *cell : std::as_const(cellPool))
        had.insert(cell->UIHashID());
    // Layout starts 3 points from the left; each row and tile moves x on by its width.
    double x = 3.0;
    if (m_oTimeline) {
        // The infos are keyed by item ID once here, so the loop looks each item up by its SSID.
        const QHash<QString, QVariantMap> timelineInfos = hl_infosBy(m_oTimeline->timelineInfos(), kInfoKeyTIHashID);
        // The video mask is loaded once per rebuild and handed to every cell made in it.
        const QImage mask = HLNamedImage::pixmap(QStringLiteral("ThumbMaskVideo"), 1).toImage();
        for (const auto &item : m_oTimeline->aryItems()) {
            const QString ssid = item->strSSID();
            const QVariantMap info = timelineInfos.value(ssid);
            auto *row = hl_reuseView(rowPool, ssid, [&] { return p_makeRow(ssid); });
            row->updateName(info.value(kInfoKeyTISlName).toString(), info.value(kInfoKeyTISlDura).toFloat(),
                            info.value(kInfoKeyTICounts).toLongLong());
            // Cells are made as their row comes into view; a row keeps the cells it has.
            const QStringList hashIDs = item->resourceHashIDs();
            // This frame is used only to test visibility; p_layoutOn works out the same frame
            // again to place the row.
            const HLStripGeometry::Frame rowFrame = HLStripGeometry::rowFrame(x, hashIDs.size());
            const bool hadCells =
                std::any_of(hashIDs.begin(), hashIDs.end(), [&](const QString &id) { return had.contains(id); });
            QList<HLRenderItemView *> rowCells;
            // A row out of view that had no cells gets none now; fillCellsInView makes them when
            // it scrolls in.
            if (hadCells || p_isInView(rowFrame, seen)) {
                rowCells = p_rowCells(*item, cellPool, mask);
                p_placeCells(row, rowCells);
            }
            rows.append(row);
            base.append(row);
            cells.append(rowCells);
            HLTimelineTransitionBackView *tile = nullptr;
            HLRenderItemView *tileCell = nullptr;
            // A tile and its single cell are both reused by the item's SSID.
            if (item->bHasTransition()) {
                tile = hl_reuseView(tilePool, ssid, [&] {
                    auto *made = HLTimelineTransitionBackView::backViewOf(ssid);
                    QPointer<HLTimelineVCtrl> self(this);
                    made->setUpMouseDown([self](QWidget *view, QMouseEvent *event) {
                        if (self)
                            self->p_bbMouseDown(view, event);
                    });
                    return made;
                });
                tile->updateName(info.value(kInfoKeyTITrName).toString(), info.value(kInfoKeyTITrDura).toFloat());
                tileCell =
                    hl_reuseView(tileCellPool, ssid, [&] { return HLRenderItemView::renderItemViewOf(ssid); });
                tileCell->updateThumb(info.value(kInfoKeyTITrThum).value<HLStoredImage>(), QImage());
                tiles.append(tile);
                base.append(tile);
                tileCells.append(tileCell);
            }
            // The x returned is the right edge after the row and its tile, where the next item
            // starts.
            x = p_layoutOn(x, row, hashIDs.size(), tile, tileCell);
        }
    }

    m_arySlidBackViews = rows;
    m_aryTranBackViews = tiles;
    m_aryBaseBackViews = base;
    m_arySlidItemViews = cells;
    m_aryTranItemViews = tileCells;
    // Views of items that are gone leave the choice with them.
    QList<QWidget *> gone;
    for (auto *view : rowPool)
        gone.append(view);
    for (auto *view : tilePool)
        gone.append(view);
    for (auto *view : cellPool)
        gone.append(view);
    for (auto *view : tileCellPool)
        gone.append(view);
    // lost counts the chosen views that went, so a rebuild that leaves the choice alone sends no
    // status.
    const qsizetype lost = m_aryChosenBkViews.removeIf([&](QWidget *view) { return gone.contains(view); }) +
                           m_aryChosenRIViews.removeIf([&](HLRenderItemView *view) { return gone.contains(view); });
    // Anchors pointing at gone views are cleared too, so the next shift click starts from the
    // list's first view.
    if (gone.contains(m_vChosenFirstBkView))
        m_vChosenFirstBkView = nullptr;
    if (gone.contains(m_vChosenFirstRIView))
        m_vChosenFirstRIView = nullptr;
    for (QWidget *view : gone) {
        view->hide();
        view->deleteLater(); // it may be the one whose event is being handled
    }
    // Items removed elsewhere (the sorter) must not stay chosen where the tool bar reads it.
    if (lost > 0)
        p_timelineStatus();
    emit rebuilt();
}

double HLTimelineVCtrl::p_layoutOn(double x, HLTimelineSlideshowBackView *row, qsizetype count,
                                    HLTimelineTransitionBackView *tile, HLRenderItemView *tileCell)
{
    const double height = HLStripGeometry::kRowHeight;
    const HLStripGeometry::Frame rowFrame = HLStripGeometry::rowFrame(x, count);
    place(row, m_vTimelineBack, placed(rowFrame, height));
    // x moves to the row's right edge, so the tile follows the row directly.
    x = rowFrame.maxX();
    if (tile && tileCell) {
        // The tile's cell fills a square one cell wide at the tile's origin, in the tile's own
        // coordinates.
        place(tileCell, tile, placed({0, 0, HLStripGeometry::kCellWidth, HLStripGeometry::kCellWidth}, height));
        const HLStripGeometry::Frame tileFrame = HLStripGeometry::rowFrame(x, 1);
        place(tile, m_vTimelineBack, placed(tileFrame, height));
        x = tileFrame.maxX();
    }
    return x;
}

QList<HLRenderItemView *> HLTimelineVCtrl::p_rowCells(const HLSlideshowItem &item, QList<HLRenderItemView *> &pool,
                                                      const QImage &mask)
{
    // The pictures' infos are read only for a row with a cell to make.
    std::optional<QHash<QString, QVariantMap>> infos;
    QList<HLRenderItemView *> cells;
    for (const QString &hashID : item.resourceHashIDs())
        cells.append(hl_reuseView(pool, hashID, [&] {
            if (!infos)
                infos = hl_infosBy(item.slideshowInfos(), kInfoKeySIHasID);
            return p_makeCell(hashID, infos->value(hashID), mask);
        }));
    return cells;
}

void HLTimelineVCtrl::p_placeCells(HLTimelineSlideshowBackView *row, const QList<HLRenderItemView *> &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The cell takes its whole 80-point slot and insets its frame when it draws.
        HLStripGeometry::Frame slot = HLStripGeometry::cellFrame(i);
        // The slot keeps cellFrame's x moved left by the inset, and is one cell width both wide
        // and high: a cellFrame x of 90 with an inset of 5 gives a slot at 85.
        slot = {slot.x - HLStripGeometry::kCellInset, 0, HLStripGeometry::kCellWidth, HLStripGeometry::kCellWidth};
        place(cells[i], row, placed(slot, HLStripGeometry::kRowHeight));
    }
}

std::optional<QRect> HLTimelineVCtrl::p_areaInView() const
{
    // A hidden back view returns no area, and callers then treat every row as in view.
    if (!m_vTimelineBack->isVisible())
        return std::nullopt;
    // A screen beyond each edge too, so that a scroll finds the cells it brings in made.
    const QRect visible = m_vTimelineBack->visibleRegion().boundingRect();
    // The rect is widened by its own width on each side: a visible span of 200 to 599 becomes -200
    // to 999.
    return visible.adjusted(-visible.width(), 0, visible.width(), 0);
}

bool HLTimelineVCtrl::p_isInView(const HLStripGeometry::Frame &frame, const std::optional<QRect> &seen)
{
    // Only x is tested, and touching counts. The +1 is there because QRect's right edge is
    // inclusive. No area means everything is in view.
    return !seen || (frame.maxX() >= seen->left() && frame.x <= seen->right() + 1);
}

void HLTimelineVCtrl::redrawCaptions()
{
    // Only what shows: a caption scrolled in is drawn where it stands anyway. Rows and tiles
    // stand left to right, so those in view are found without looking at the others.
    const QRect seen = m_vTimelineBack->visibleRegion().boundingRect();
    // The band is the caption's height plus one line, and only that strip at the top of a view is
    // repainted.
    const int band = int(HLStripGeometry::kCaptionHeight) + 1; // with the line under it
    const auto redraw = [&](const auto &views) {
        // partition_point finds, by binary search over the left-to-right views, the first whose
        // right edge reaches the visible left; the loop stops at the first view past the visible
        // right.
        auto view = std::partition_point(views.begin(), views.end(),
                                         [&](const QWidget *each) { return each->geometry().right() < seen.left(); });
        for (; view != views.end() && (*view)->x() <= seen.right(); ++view)
            (*view)->update(0, 0, (*view)->width(), band);
    };
    redraw(std::as_const(m_arySlidBackViews));
    redraw(std::as_const(m_aryTranBackViews));
}

void HLTimelineVCtrl::fillCellsInView()
{
    if (!m_oTimeline)
        return;
    const std::optional<QRect> seen = p_areaInView();
    // Rows and items are paired by index, so a row whose ID does not match its item is skipped
    // rather than filled with the wrong pictures.
    const auto items = m_oTimeline->aryItems();
    const QImage mask = HLNamedImage::pixmap(QStringLiteral("ThumbMaskVideo"), 1).toImage();
    bool made = false;
    for (qsizetype i = 0; i < m_arySlidBackViews.size() && i < items.size(); ++i) {
        HLTimelineSlideshowBackView *row = m_arySlidBackViews[i];
        const QRect frame = row->geometry();
        // A row is also skipped if it already has cells or lies outside the widened visible area.
        if (row->strID() != items[i]->strSSID() || !row->cellViews().isEmpty()
            || !p_isInView({double(frame.x()), 0, double(frame.width()), 0}, seen))
            continue;
        // With an empty pool every cell is made new.
        QList<HLRenderItemView *> none;
        const QList<HLRenderItemView *> cells = p_rowCells(*items[i], none, mask);
        p_placeCells(row, cells);
        made = made || !cells.isEmpty();
    }
    // When no cell was made the cell list is already right.
    if (!made)
        return;
    // The list is rebuilt from the rows in order, so it matches what each row now holds.
    m_arySlidItemViews.clear();
    for (HLTimelineSlideshowBackView *row : std::as_const(m_arySlidBackViews))
        for (QWidget *cell : row->cellViews())
            m_arySlidItemViews.append(static_cast<HLRenderItemView *>(cell));
}

void HLTimelineVCtrl::p_dropAllViews()
{
    // Each view leaves both chosen lists and both anchors before it goes, so nothing chosen points
    // at a view scheduled for deletion.
    auto drop = [&](QWidget *view) {
        m_aryChosenBkViews.removeAll(view);
        m_aryChosenRIViews.removeIf([view](HLRenderItemView *cell) { return cell == view; });
        if (m_vChosenFirstBkView == view)
            m_vChosenFirstBkView = nullptr;
        if (m_vChosenFirstRIView == view)
            m_vChosenFirstRIView = nullptr;
        view->hide();
        view->deleteLater();
    };
    for (auto *view : m_aryTranItemViews)
        drop(view);
    for (auto *view : m_arySlidItemViews)
        drop(view);
    for (auto *view : m_aryTranBackViews)
        drop(view);
    for (auto *view : m_arySlidBackViews)
        drop(view);
}

void HLTimelineVCtrl::clear()
{
    // clear also forgets the source row of picture moves and both anchors, which p_clearDirectly
    // keeps.
    p_clearDirectly();
    m_strTempSSID.clear();
    m_vChosenFirstBkView = nullptr;
    m_vChosenFirstRIView = nullptr;
}

void HLTimelineVCtrl::p_clearDirectly()
{
    // Flags are unset before the lists are emptied, so no view stays drawn as chosen.
    for (QWidget *view : m_aryChosenBkViews)
        setChosen(view, false);
    for (HLRenderItemView *view : m_aryChosenRIViews)
        view->setBIsChosen(false);
    m_aryChosenBkViews.clear();
    m_aryChosenRIViews.clear();
}

void HLTimelineVCtrl::setAryChosenBkViews(const QList<QWidget *> &views)
{
    // An equal non-empty choice changes nothing. An empty one still runs, which clears the choice
    // of cells too.
    if (views == m_aryChosenBkViews && !views.isEmpty())
        return;
    p_clearDirectly();
    m_aryChosenBkViews = views;
    for (QWidget *view : views)
        setChosen(view, true);
}

// Like setAryChosenBkViews, this clears the back-view choice along with the old cell choice before
// choosing the new cells.
void HLTimelineVCtrl::setAryChosenRIViews(const QList<HLRenderItemView *> &views)
{
    if (views == m_aryChosenRIViews && !views.isEmpty())
        return;
    p_clearDirectly();
    m_aryChosenRIViews = views;
    for (HLRenderItemView *view : views)
        view->setBIsChosen(true);
}

bool HLTimelineVCtrl::isThereChosen() const
{
    // Only chosen picture cells or chosen rows count, so a choice of tiles alone gives false.
    return !m_aryChosenRIViews.isEmpty() || !p_chosenSSSIDs().isEmpty();
}

QString HLTimelineVCtrl::strAddSSID() const
{
    // The first chosen row in choice order, or empty when no row is chosen.
    const QStringList rows = p_chosenSSSIDs();
    return rows.isEmpty() ? QString() : rows.first();
}

QString HLTimelineVCtrl::strEditSSSID() const
{
    // A single chosen row gives its ID; two chosen views, or a chosen tile, give empty.
    if (m_aryChosenBkViews.size() != 1 || !qobject_cast<HLTimelineSlideshowBackView *>(m_aryChosenBkViews.first()))
        return {};
    return hashIDOf(m_aryChosenBkViews.first());
}

QString HLTimelineVCtrl::strEditTSSID() const
{
    // The tile counterpart of strEditSSSID: an ID only when the one chosen view is a tile.
    if (m_aryChosenBkViews.size() != 1 || !qobject_cast<HLTimelineTransitionBackView *>(m_aryChosenBkViews.first()))
        return {};
    return hashIDOf(m_aryChosenBkViews.first());
}

QString HLTimelineVCtrl::strRDID() const
{
    // An ID only when exactly one picture cell is chosen.
    return m_aryChosenRIViews.size() == 1 ? m_aryChosenRIViews.first()->UIHashID() : QString();
}

QStringList HLTimelineVCtrl::p_chosenSSSIDs() const
{
    QStringList ids;
    for (QWidget *view : m_aryChosenBkViews)
        if (qobject_cast<HLTimelineSlideshowBackView *>(view))
            ids.append(hashIDOf(view));
    return ids;
}

QStringList HLTimelineVCtrl::p_chosenTSSIDs() const
{
    QStringList ids;
    for (QWidget *view : m_aryChosenBkViews)
        if (qobject_cast<HLTimelineTransitionBackView *>(view))
            ids.append(hashIDOf(view));
    return ids;
}

QStringList HLTimelineVCtrl::p_chosenRDIDs() const
{
    QStringList ids;
    for (HLRenderItemView *view : m_aryChosenRIViews)
        ids.append(view->UIHashID());
    return ids;
}

void HLTimelineVCtrl::p_bbMouseDown(QWidget *view, QMouseEvent *event)
{
    event->accept();
    const bool wasChosen = m_aryChosenBkViews.contains(view);
    const bool shift = hlIsMaskShift(*event);
    const bool command = hlIsMaskCommand(*event);
    const bool twice = hlIsClickDouble(*event);
    // A press on a row or tile forgets the source row, so a later picture drop moves nothing until
    // a cell is pressed again.
    m_strTempSSID.clear();

    QList<QWidget *> selection = m_aryChosenBkViews;
    // The anchor is the one chosen view when there is just one, otherwise the remembered first.
    QWidget *anchor = selection.size() == 1 ? selection.first() : m_vChosenFirstBkView;
    if (shift) {
        // An anchor that is gone counts as lying past the end.
        const qsizetype a = !anchor ? 0 : (m_aryBaseBackViews.contains(anchor) ? m_aryBaseBackViews.indexOf(anchor)
                                                                               : m_aryBaseBackViews.size() - 1);
        // Shift chooses the run between anchor and view in strip order: anchor at 2 and view at 5
        // give mid(2, 4), the views at 2 to 5. With no anchor the run starts at 0.
        const qsizetype b = m_aryBaseBackViews.indexOf(view);
        selection = m_aryBaseBackViews.mid(std::min(a, b), std::abs(a - b) + 1);
    } else if (command) {
        // Command toggles the pressed view and leaves the rest as they are.
        if (wasChosen)
            selection.removeAll(view);
        else
            selection.append(view);
    } else if (!wasChosen) {
        // A plain press on an unchosen view chooses it alone; a plain press on a chosen view keeps
        // the whole choice.
        selection = {view};
    }
    setAryChosenBkViews(selection);
    // Shift keeps the old anchor, and a press on a chosen view makes that view the anchor.
    // Otherwise the anchor stays only while it is still chosen.
    if (shift)
        m_vChosenFirstBkView = anchor;
    else if (wasChosen)
        m_vChosenFirstBkView = view;
    else if (!m_aryChosenBkViews.contains(m_vChosenFirstBkView))
        m_vChosenFirstBkView = nullptr;
    // Setting the back-view choice cleared the cells, so their anchor goes as well.
    m_vChosenFirstRIView = nullptr;

    p_timelineStatus();
    // Seek and edit go out only for a single choice: a new choice seeks, and a plain double click
    // on the view already chosen opens the editor.
    if (m_aryChosenBkViews.size() == 1) {
        if (!wasChosen)
            p_timelineSeek(view);
        else if (!shift && !command && twice)
            p_timelineEdit();
    }
}

void HLTimelineVCtrl::p_riMouseDown(HLRenderItemView *cell, QMouseEvent *event)
{
    event->accept();
    const bool wasChosen = cell->bIsChosen();
    const bool shift = hlIsMaskShift(*event);
    const bool command = hlIsMaskCommand(*event);
    const bool twice = hlIsClickDouble(*event);
    auto *row = qobject_cast<HLTimelineSlideshowBackView *>(cell->parentWidget());
    // A cell whose parent is not a row is ignored.
    if (!row)
        return;
    // The pressed cell's row is kept as the source of a later move by drop.
    m_strTempSSID = row->strID();
    QList<HLRenderItemView *> siblings;
    for (QWidget *view : row->cellViews())
        siblings.append(static_cast<HLRenderItemView *>(view));

    QList<HLRenderItemView *> selection;
    // Chosen cells of other rows are left out, so a cell choice never spans rows by clicking.
    for (HLRenderItemView *chosen : m_aryChosenRIViews)
        if (siblings.contains(chosen))
            selection.append(chosen);
    // The remembered anchor counts only if it lies in this row.
    HLRenderItemView *first = siblings.contains(m_vChosenFirstRIView) ? m_vChosenFirstRIView : nullptr;
    HLRenderItemView *anchor = selection.size() == 1 ? selection.first() : first;
    if (shift) {
        // With no anchor the run starts at the row's first cell.
        const qsizetype a = anchor ? siblings.indexOf(anchor) : 0;
        const qsizetype b = siblings.indexOf(cell);
        selection = siblings.mid(std::min(a, b), std::abs(a - b) + 1);
    } else if (command) {
        if (wasChosen)
            selection.removeAll(cell);
        else
            selection.append(cell);
    } else if (!wasChosen) {
        selection = {cell};
    }
    setAryChosenRIViews(selection);
    // Shift keeps the anchor. Otherwise the pressed cell becomes the anchor if it is chosen, and
    // failing that the old anchor stays while it is still chosen.
    HLRenderItemView *newFirst = nullptr;
    if (shift)
        newFirst = anchor;
    else if (cell->bIsChosen())
        newFirst = cell;
    else if (first && first->bIsChosen())
        newFirst = first;
    m_vChosenFirstRIView = newFirst;
    // Setting the cell choice cleared the back views, so their anchor goes as well.
    m_vChosenFirstBkView = nullptr;

    p_timelineStatus();
    if (m_aryChosenRIViews.size() == 1) {
        if (!wasChosen)
            p_timelineSeek(cell);
        else if (!shift && !command && twice)
            p_timelineEdit();
    }
    // The press position is kept so the drag threshold below can be measured from it.
    m_bDidDrag = false;
    m_pressPosition = event->position().toPoint();
}

void HLTimelineVCtrl::p_riMouseDragged(HLRenderItemView *cell, QMouseEvent *event)
{
    // Only one drag per press, only from a chosen cell, and only while the left button is held.
    if (!cell->bIsChosen() || m_bDidDrag || !(event->buttons() & Qt::LeftButton))
        return;
    // A move shorter than the platform's start distance, measured as x plus y, still counts as a
    // click.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bDidDrag = true;
    // The dragged pictures side by side, the dragged cell's first.
    const int count = int(m_aryChosenRIViews.size());
    // The image is 40 high with a 40-point square per chosen cell: three chosen give a 120 by 40
    // image.
    QImage image(count * 40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        for (int i = 0; i < count; ++i)
            painter.drawImage(QRect(i * 40, 0, 40, 40), m_aryChosenRIViews[i]->imgThumb());
    }
    HLInsideDrag::begin(cell,
                        HLInsideDrag::mimeDataOf({HLInsideDrag::kTimelineInsidePboardType,
                                                  HLInsideDrag::kSlideshowInsidePboardType}),
                        QPixmap::fromImage(image), QPoint());
}

void HLTimelineVCtrl::p_sbMouseDrop(HLTimelineSlideshowBackView *row, qint64 index, const QStringList &paths)
{
    p_timelineWarning();
    const QString target = row->strID();
    const QList<QWidget *> rowCells = row->cellViews();
    // An index at or past the row's last cell means the end, which is marked by an empty before.
    const QString before = index < rowCells.size() ? hashIDOf(rowCells[index]) : QString();
    // Files dropped from outside are posted rather than inserted here, with the target row and,
    // when set, the cell they go before.
    if (!paths.isEmpty()) {
        QVariantMap info{{QStringLiteral("SSID"), target}, {QStringLiteral("Paths"), paths}};
        if (!before.isEmpty())
            info.insert(QStringLiteral("HashID"), before);
        HLNotificationCenter::defaultCenter().post(kTimelineVCtrlSlidInsertNotification, info);
        return;
    }
    const QStringList moved = p_chosenRDIDs();
    // Without chosen cells or a source row the drop does nothing.
    if (moved.isEmpty() || m_strTempSSID.isEmpty())
        return;
    m_gate.perform(HLChange::Structure | HLChange::Strip,
                   [&] { m_oTimeline->moveInTo(moved, m_strTempSSID, target, before); });
    p_timelineContent();
}

double HLTimelineVCtrl::p_mapX(double x) const
{
    // end is one past the last row's right edge, because QRect's right is inclusive; each tile
    // edge is taken the same way.
    const double end = m_arySlidBackViews.isEmpty() ? 0 : m_arySlidBackViews.last()->geometry().right() + 1;
    std::vector<double> tileEdges;
    for (auto *tile : m_aryTranBackViews)
        tileEdges.push_back(tile->geometry().right() + 1);
    return HLStripGeometry::backMapX(x, end, tileEdges);
}

void HLTimelineVCtrl::p_backDrop(double x, const QStringList &paths)
{
    std::vector<double> mids;
    // Each row's midpoint goes to backDropRow. When no row is found the drop goes on with an empty
    // SSID.
    for (auto *row : m_arySlidBackViews)
        mids.push_back(row->geometry().x() + row->geometry().width() * 0.5);
    const auto index = HLStripGeometry::backDropRow(x, mids);
    p_tbMouseDrop(index ? m_arySlidBackViews[qsizetype(*index)]->strID() : QString(), paths);
}

void HLTimelineVCtrl::p_tbMouseDrop(const QString &ssid, const QStringList &paths)
{
    p_timelineWarning();
    if (!paths.isEmpty()) {
        QVariantMap info{{QStringLiteral("Paths"), paths}};
        // Without a target row the notification carries only the paths.
        if (!ssid.isEmpty())
            info.insert(QStringLiteral("SSID"), ssid);
        HLNotificationCenter::defaultCenter().post(kTimelineVCtrlBackInsertNotification, info);
        return;
    }
    const QStringList moved = p_chosenRDIDs();
    // As with a drop on a row, chosen cells and a source row are both needed to move anything.
    if (moved.isEmpty() || m_strTempSSID.isEmpty())
        return;
    // The chosen cells leave their source row, going where ssid says, which may be empty.
    m_gate.perform(HLChange::Structure | HLChange::Strip, [&] { m_oTimeline->moveOutTo(moved, m_strTempSSID, ssid); });
    p_timelineContent();
}

void HLTimelineVCtrl::deleteTheChosen()
{
    if (!isThereChosen())
        return;
    p_timelineWarning();
    // The chosen tiles are noted before the edit so they can be chosen again after clear.
    QStringList tiles = p_chosenTSSIDs();
    if (!m_aryChosenRIViews.isEmpty()) {
        // A drop on the back view can leave the chosen cells in several rows: each row
        // loses its own.
        QList<QPair<QString, QStringList>> byRow;
        for (HLRenderItemView *cell : m_aryChosenRIViews) {
            // A cell's row ID is read from its parent widget.
            const QString ssid = hashIDOf(cell->parentWidget());
            auto found = std::find_if(byRow.begin(), byRow.end(), [&](const auto &entry) { return entry.first == ssid; });
            if (found == byRow.end())
                byRow.append({ssid, {cell->UIHashID()}});
            else
                found->second.append(cell->UIHashID());
        }
        // The removals from all rows go in one perform, so the gate gets them as one edit.
        m_gate.perform(HLChange::Structure | HLChange::Strip, [&] {
            for (const auto &[ssid, hashIDs] : byRow)
                m_oTimeline->removeFrom(hashIDs, ssid);
        });
    } else {
        const QStringList rows = p_chosenSSSIDs();
        // A tile whose own row is removed goes with it and is not chosen again.
        tiles.removeIf([&](const QString &ssid) { return rows.contains(ssid); });
        m_gate.perform(HLChange::Structure | HLChange::Strip, [&] { m_oTimeline->remove(rows); });
    }
    // clear empties the whole choice. The surviving tiles are then found again by ID in
    // m_aryTranBackViews and chosen once more.
    clear();
    if (!tiles.isEmpty()) {
        QList<QWidget *> kept;
        for (auto *tile : m_aryTranBackViews)
            if (tiles.contains(tile->strID()))
                kept.append(tile);
        setAryChosenBkViews(kept);
    }
    p_timelineStatus();
    p_timelineContent();
}

void HLTimelineVCtrl::p_timelineWarning()
{
    if (m_blkWarning)
        m_blkWarning();
}

void HLTimelineVCtrl::p_timelineStatus()
{
    if (m_blkStatus)
        m_blkStatus(strEditSSSID(), strEditTSSID(), strRDID());
}

void HLTimelineVCtrl::p_timelineSeek(QWidget *view)
{
    if (m_blkSeek)
        m_blkSeek(view);
}

void HLTimelineVCtrl::p_timelineEdit()
{
    if (m_blkEdit)
        m_blkEdit();
}

void HLTimelineVCtrl::p_timelineContent()
{
    if (m_blkContent)
        m_blkContent();
}
