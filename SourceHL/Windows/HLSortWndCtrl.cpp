/*
 * Runs the slide sorter dialog for one timeline: each slideshow item is an HLSortSlidView tile on
 * an HLSortBackView inside a vertical scroll area, and each resource an HLRenderItemView cell
 * inside its tile. p_updateUI lays everything out from HLSortGeometry::storyboardOf, reusing views
 * by ID and making cells only for tiles near the visible area; p_fillTilesInView adds cells as
 * scrolling brings more tiles near. Presses update the choice through HLSortChoice, drags start
 * internal drags, and drops on the back view or on a tile become moves or additions applied
 * through HLEditGate::perform. While open it subscribes to the gate so structural strip changes
 * redraw it; closing clears the choice, drops the model and unsubscribes.
 */
#include "SourceHL/Windows/HLSortWndCtrl.h"

#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Common/HLEventHelper.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/View/HLInfoIndex.h"
#include "SourceHL/View/HLInsideDrag.h"
#include "SourceHL/View/HLRenderItemView.h"
#include "SourceHL/Windows/HLSortBackView.h"
#include "SourceHL/Windows/HLSortChoice.h"
#include "SourceHL/Windows/HLSortInside.h"
#include "SourceHL/Windows/HLSortSlidView.h"
#include "SourceHL/Windows/HLSortTopBackView.h"
#include "SourceHL/Windows/HLUISortBottomView.h"
#include "widgets/HLAddPanel.h"
#include "widgets/HLNamedImage.h"
#include "widgets/HLUIWindowTitleView.h"
#include "widgets/HLViewHelper.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kZoomMin = 50; // percent of the 80-point cell
// The slider's 50 to 200 percent maps to ratios 0.5 to 2.0 in setDRatio.
constexpr int kZoomMax = 200;

// The press's place among views, and the choice among them.
template <class View>
HLSortChoice::Choice choiceAmong(const QList<View *> &views, const QList<QPointer<View>> &chosen, const QPointer<View> &anchor)
{
    // Chosen views that are gone or not among views are left out, so every index in the choice is
    // valid in views.
    HLSortChoice::Choice choice;
    for (const QPointer<View> &view : chosen)
        if (const qsizetype at = views.indexOf(view.data()); view && at >= 0)
            choice.chosen.push_back(at);
    if (anchor)
        if (const qsizetype at = views.indexOf(anchor.data()); at >= 0)
            choice.anchor = at;
    return choice;
}

template <class View>
QList<View *> viewsAt(const QList<View *> &views, const std::vector<std::int64_t> &indexes)
{
    QList<View *> list;
    // Each index must lie inside views; QList's operator[] does not check bounds.
    for (const std::int64_t index : indexes)
        list.append(views[index]);
    return list;
}

QRect flipped(const HLSortGeometry::Rect &rect, double parentHeight)
{
    // Turns a y-up rect into Qt's y-down one: a rect at y 10 with height 50 in a parent 200 high
    // gets its top at 140.
    return QRect(int(std::lround(rect.x)), int(std::lround(parentHeight - rect.maxY())), int(std::lround(rect.width)),
                 int(std::lround(rect.height)));
}

} // namespace

HLSortWndCtrl::HLSortWndCtrl(QObject *parent)
    : QObject(parent), m_panel([](QWidget *window) { return hl_runAddPanel(window, HLAddPanelKind::Media); })
{
}

HLSortWndCtrl::~HLSortWndCtrl()
{
    delete m_window;
}

void HLSortWndCtrl::setUpAdd(AddBlock add, std::function<void()> feedback)
{
    m_blkAdd = std::move(add);
    m_blkFeedback = std::move(feedback);
}

QDialog *HLSortWndCtrl::window()
{
    if (!m_window)
        p_loadWindow();
    return m_window;
}

void HLSortWndCtrl::p_loadWindow()
{
    // The dialog has no parent; the destructor deletes it.
    m_window = new QDialog;
    m_window->setWindowTitle(tr("Slide Sorter"));
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->resize(760, 560);
    m_window->setMinimumSize(420, 300);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_vTitle = new HLUIWindowTitleView(m_window);
    m_vTitle->setStrTitle(m_window->windowTitle());
    m_vTitle->setFixedHeight(25);
    layout->addWidget(m_vTitle);

    auto *top = new HLSortTopBackView(m_window);
    top->setFixedHeight(36);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(12, 4, 12, 4);
    topLayout->addStretch();
    auto *zoomLabel = new QLabel(tr("Zoom"), top);
    topLayout->addWidget(zoomLabel);
    m_sldZoom = new QSlider(Qt::Horizontal, top);
    m_sldZoom->setRange(kZoomMin, kZoomMax);
    m_sldZoom->setValue(100);
    m_sldZoom->setFixedWidth(160);
    topLayout->addWidget(m_sldZoom);
    // The slider drives the ratio; setDRatio writes the value back to the slider without emitting
    // a signal.
    connect(m_sldZoom, &QSlider::valueChanged, this, [this](int percent) { setDRatio(float(percent) / 100.0f); });
    layout->addWidget(top);

    m_slvBack = new QScrollArea(m_window);
    m_slvBack->setFrameShape(QFrame::NoFrame);
    m_slvBack->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_slvBack->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The back view keeps the size p_updateUI gives it from the storyboard instead of following
    // the scroll area.
    m_slvBack->setWidgetResizable(false);
    QPalette back = m_slvBack->palette();
    back.setColor(QPalette::Window, QColor::fromRgbF(0.2, 0.2, 0.2));
    m_slvBack->setPalette(back);
    m_slvBack->viewport()->setAutoFillBackground(true);
    m_slvBack->viewport()->setPalette(back);
    m_vSortBack = new HLSortBackView;
    m_slvBack->setWidget(m_vSortBack);
    // The viewport is filtered so that its resizes lay the storyboard out again.
    m_slvBack->viewport()->installEventFilter(this);
    // Scrolling makes cells for the tiles that come near the view.
    connect(m_slvBack->verticalScrollBar(), &QScrollBar::valueChanged, this, &HLSortWndCtrl::p_fillTilesInView);
    layout->addWidget(m_slvBack, 1);

    auto *bottom = new HLUISortBottomView(m_window);
    bottom->setFixedHeight(48);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(12, 8, 12, 8);
    m_btnAdd = new QPushButton(tr("Add Photos && Videos"), bottom);
    m_btnAdd->setAutoDefault(false); // Return in the sorter asks for no files
    m_btnAdd->setIcon(HLNamedImage::icon(QStringLiteral("AddMedia")));
    bottomLayout->addWidget(m_btnAdd);
    bottomLayout->addStretch();
    connect(m_btnAdd, &QPushButton::clicked, this, &HLSortWndCtrl::add);
    layout->addWidget(bottom);

    // The window is filtered for the Delete keys.
    m_window->installEventFilter(this);
    // Any ending of the dialog through done, from Apply-free closes to Escape, runs the cleanup.
    connect(m_window, &QDialog::finished, this, &HLSortWndCtrl::p_windowWillClose);
    m_vSortBack->setupMap([this](double y) { return p_mapY(y); },
                          [this](HLSortBackView *, double lineY, const QStringList &paths) { p_sbDrop(lineY, paths); });
    setDRatio(1.0f);
}

void HLSortWndCtrl::open(const std::shared_ptr<HLTimelineItem> &timeline, HLEditGate &gate)
{
    window();
    // The gate is held only as a pointer until close, so it must outlive the open window.
    m_gate = &gate;
    // The storyboard follows every change of the strip while it is open, its own and others'.
    QPointer<HLSortWndCtrl> self(this);
    m_iSubscription = gate.subscribe([self](const HLChange::Note &note) {
        // Only structural notes touching the strip, and only while a timeline is set, cause a
        // relayout.
        if (self && self->m_oTimeline && (note.kinds & HLChange::Structure) && note.touches(HLChange::Strip))
            self->p_updateUI();
    });
    // A choice of an earlier opening never acts in this one.
    p_clear();
    // p_updateModel returns early for the same timeline, so reopening with it keeps the existing
    // views.
    p_updateModel(timeline);
    m_window->show();
    p_updateUI();
    p_scrollToTop();
}

void HLSortWndCtrl::sortModel(const std::shared_ptr<HLTimelineItem> &timeline, HLEditGate &gate)
{
    open(timeline, gate);
    // open has already shown the window; exec blocks until it finishes.
    m_window->exec();
}

void HLSortWndCtrl::p_windowWillClose()
{
    // The choice is cleared before the model and views go, so nothing keeps pointing at views
    // about to be deleted.
    p_clear();
    p_updateModel(nullptr);
    p_updateUI();
    if (m_gate)
        m_gate->unsubscribe(m_iSubscription);
    m_gate = nullptr;
    // The owner's feedback runs last, after the sorter has let go of the timeline and the gate.
    if (m_blkFeedback)
        m_blkFeedback();
}

void HLSortWndCtrl::setDRatio(float ratio)
{
    // An unchanged ratio causes no relayout, which also ends the round trip from the slider.
    if (ratio == m_dRatio)
        return;
    m_dRatio = ratio;
    // The signal blocker keeps setValue from calling setDRatio again; a ratio of 1.234 sets the
    // slider to 123 but keeps 1.234.
    if (m_sldZoom && m_sldZoom->value() != int(std::lround(ratio * 100))) {
        const QSignalBlocker blocker(m_sldZoom);
        m_sldZoom->setValue(int(std::lround(ratio * 100)));
    }
    p_updateUI();
}

void HLSortWndCtrl::p_updateModel(const std::shared_ptr<HLTimelineItem> &timeline)
{
    if (timeline == m_oTimeline)
        return;
    m_oTimeline = timeline;
    // Cells are deleted at once, while tiles wait for the event loop.
    for (HLRenderItemView *cell : std::as_const(m_aryItemViews))
        delete cell;
    for (HLSortSlidView *tile : std::as_const(m_arySlidViews))
        tile->deleteLater(); // a drop on it may be running
    // Hidden at once, since deleteLater leaves them on screen until the event loop runs.
    for (HLSortSlidView *tile : std::as_const(m_arySlidViews))
        tile->hide();
    m_aryItemViews.clear();
    m_arySlidViews.clear();
    // The filled set is emptied so the new model's tiles get their cells when they come near view.
    m_setFilledSSIDs.clear();
}

void HLSortWndCtrl::p_updateUI()
{
    if (!m_vSortBack)
        return;
    // The storyboard is fitted to the viewport's size.
    const QSize scroll = m_slvBack->viewport()->size();
    // Views still left in these lists after the loop are hidden and deleted.
    QList<HLSortSlidView *> oldTiles = m_arySlidViews;
    QList<HLRenderItemView *> oldCells = m_aryItemViews;
    QList<HLSortSlidView *> tiles;
    QList<HLRenderItemView *> cells;
    // With no timeline there are no items, so every old view goes.
    const auto items = m_oTimeline ? m_oTimeline->aryItems() : HLTimelineItem::SlideshowItems();
    const QHash<QString, QVariantMap> infos =
        m_oTimeline ? hl_infosBy(m_oTimeline->timelineInfos(), kInfoKeyTIHashID) : QHash<QString, QVariantMap>();
    std::vector<std::int64_t> counts;
    // The number of resources per item decides each tile's height in the storyboard.
    for (const auto &item : items)
        counts.push_back(item->resourceHashIDs().size());
    m_board = HLSortGeometry::storyboardOf(scroll.width(), scroll.height(), counts, m_dRatio);
    m_vSortBack->resize(int(m_board.backWidth), int(std::lround(m_board.backHeight)));
    // The mask is loaded once per layout and given only to video cells.
    const QImage mask = HLNamedImage::pixmap(QStringLiteral("ThumbMaskVideo"), 1).toImage();
    const QRect seen = p_areaInView();
    QSet<QString> had;
    // IDs of cells that existed before; a tile holding any of them keeps its cells even when it is
    // out of view.
    for (const HLRenderItemView *cell : std::as_const(oldCells))
        had.insert(cell->strID());
    QSet<QString> filled;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto &item = items[i];
        const QString ssid = item->strSSID();
        const QVariantMap info = infos.value(ssid);
        HLSortSlidView *tile = hl_reuseView(oldTiles, ssid, [&] {
            // A new tile takes its name from the timeline info, and its add button copies
            // m_btnAdd's text and icon.
            HLSortSlidView *made = HLSortSlidView::sortSlidViewOf(ssid, info.value(kInfoKeyTISlName).toString());
            made->setup(m_btnAdd);
            // The release block is null, so a release on a tile does nothing.
            made->setUpAdd([this](HLSortSlidView *view) { p_ssAdd(view); },
                           [this](HLSortSlidView *view, QMouseEvent *event) { p_ssMouseDown(view, event); },
                           [this](HLSortSlidView *view, QMouseEvent *event) { p_ssMouseDrag(view, event); }, nullptr,
                           [this](HLSortSlidView *view, qint64 index, const QStringList &paths) {
                               p_ssMouseDrop(view, index, paths);
                           });
            return made;
        });
        tile->updateDuration(info.value(kInfoKeyTISlDura).toFloat(), info.value(kInfoKeyTICounts).toLongLong());
        tile->setDRatio(m_dRatio);
        // Tile i of the board belongs to item i.
        const HLSortGeometry::Rect frame = m_board.tiles[size_t(i)];
        // Reparenting only when needed; a reparented widget is hidden until the show below.
        if (tile->parentWidget() != m_vSortBack)
            tile->setParent(m_vSortBack);
        tile->setGeometry(flipped(frame, m_board.backHeight));
        // Cells are made as their tile comes into view; a tile keeps the cells it has.
        const QStringList ids = item->resourceHashIDs();
        const bool hadCells = std::any_of(ids.begin(), ids.end(), [&](const QString &id) { return had.contains(id); });
        // A tile gets cells if it had some before or lies within the area from p_areaInView.
        if (hadCells || tile->geometry().intersects(seen)) {
            p_placeCells(tile, *item, frame, mask, oldCells, cells);
            filled.insert(ssid);
        }
        // The add button is placed after the geometry is set, so it follows the new width.
        tile->updateAddUI();
        tile->show();
        tiles.append(tile);
    }
    // Old cells that were not reused go after the event loop returns.
    for (HLRenderItemView *cell : std::as_const(oldCells)) {
        cell->hide();
        cell->deleteLater();
    }
    for (HLSortSlidView *tile : std::as_const(oldTiles)) {
        tile->hide();
        tile->deleteLater(); // a drop on it may be running
    }
    m_arySlidViews = tiles;
    m_aryItemViews = cells;
    m_setFilledSSIDs = filled;
    // Chosen views that went stay unchosen.
    m_aryChosenSdViews.removeIf([&](const QPointer<HLSortSlidView> &view) { return !tiles.contains(view.data()); });
    m_aryChosenRIViews.removeIf([&](const QPointer<HLRenderItemView> &view) { return !cells.contains(view.data()); });
    // An anchor whose view is gone is dropped too.
    if (!tiles.contains(m_vChosenFirstSdView.data()))
        m_vChosenFirstSdView = nullptr;
    if (!cells.contains(m_vChosenFirstRIView.data()))
        m_vChosenFirstRIView = nullptr;
}

void HLSortWndCtrl::p_placeCells(HLSortSlidView *tile, const HLSlideshowItem &item, const HLSortGeometry::Rect &frame,
                                 const QImage &mask, QList<HLRenderItemView *> &oldCells,
                                 QList<HLRenderItemView *> &cells)
{
    // The cell side scales with the zoom ratio.
    const double side = HLSortGeometry::cellSide(m_dRatio);
    // Thumbnails are the resources' own; asked for only when a cell is new.
    QHash<QString, QVariantMap> pictures;
    // The thumbnail info is read only once, and only if at least one cell is new; a pass that
    // reuses every cell never reads it.
    bool picturesRead = false;
    const QStringList ids = item.resourceHashIDs();
    for (qsizetype k = 0; k < ids.size(); ++k) {
        HLRenderItemView *cell = hl_reuseView(oldCells, ids[k], [&] {
            if (!picturesRead) {
                pictures = hl_infosBy(item.slideshowInfos(), kInfoKeySIHasID);
                picturesRead = true;
            }
            const QVariantMap picture = pictures.value(ids[k]);
            HLRenderItemView *made = HLRenderItemView::renderItemViewOf(ids[k]);
            // Video cells get the mask over their thumbnail; others get an empty image.
            made->updateThumb(picture.value(kInfoKeySIThumb).value<HLStoredImage>(),
                              picture.value(kInfoKeySIIsVid).toBool() ? mask : QImage());
            // The release block is null, so releasing on a cell does nothing.
            made->setUpMouseDown([this](HLRenderItemView *view, QMouseEvent *event) { p_riMouseDown(view, event); },
                                 [this](HLRenderItemView *view, QMouseEvent *event) { p_riMouseDragged(view, event); },
                                 nullptr);
            return made;
        });
        if (cell->parentWidget() != tile)
            cell->setParent(tile);
        cell->setFixedSize(int(std::lround(side)), int(std::lround(side)));
        // Square k sits in the board's column grid and is flipped within the tile's own height.
        cell->setGeometry(flipped(HLSortGeometry::gridSquare(k, m_board.columns, frame.height, m_dRatio), frame.height));
        cell->show();
        cells.append(cell);
    }
}

QRect HLSortWndCtrl::p_areaInView() const
{
    // A screen beyond each edge too, so that a scroll finds the tiles it brings in made.
    const int height = m_slvBack->viewport()->height();
    // Spans one viewport height above the visible top to one below its bottom: a scroll value of
    // 500 and a height of 400 give y 100 to 1300.
    return QRect(0, m_slvBack->verticalScrollBar()->value() - height, m_vSortBack->width(), 3 * height);
}

void HLSortWndCtrl::p_fillTilesInView()
{
    if (!m_vSortBack || !m_oTimeline)
        return;
    const auto items = m_oTimeline->aryItems();
    const QRect seen = p_areaInView();
    const QImage mask = HLNamedImage::pixmap(QStringLiteral("ThumbMaskVideo"), 1).toImage();
    QList<HLRenderItemView *> none;
    // Bounded by both lists, in case the model has changed since the last layout.
    for (qsizetype i = 0; i < m_arySlidViews.size() && i < items.size(); ++i) {
        HLSortSlidView *tile = m_arySlidViews[i];
        if (m_setFilledSSIDs.contains(tile->strID()) || !tile->geometry().intersects(seen))
            continue;
        // An empty pool means every cell here is new; they are appended to m_aryItemViews.
        p_placeCells(tile, *items[i], m_board.tiles[size_t(i)], mask, none, m_aryItemViews);
        m_setFilledSSIDs.insert(tile->strID());
    }
}

void HLSortWndCtrl::p_scrollToTop()
{
    m_slvBack->verticalScrollBar()->setValue(0);
}

bool HLSortWndCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // A viewport resize relays out only while a timeline is set.
    if (hlIsViewportResize(m_slvBack, watched, event) && m_oTimeline)
        p_updateUI();
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key is consumed, so the dialog does not handle it further.
        if (hlIsKeyDelete(*key) || key->key() == Qt::Key_Delete) {
            p_keyDown(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QStringList HLSortWndCtrl::chosenSSIDs() const
{
    QStringList ids;
    for (const auto &view : m_aryChosenSdViews)
        if (view)
            ids.append(view->strID());
    return ids;
}

QStringList HLSortWndCtrl::chosenRDIDs() const
{
    QStringList ids;
    for (const auto &view : m_aryChosenRIViews)
        if (view)
            ids.append(view->strID());
    return ids;
}

QList<HLRenderItemView *> HLSortWndCtrl::subItemViewsOf(const HLSortSlidView *tile) const
{
    QList<HLRenderItemView *> views;
    for (HLRenderItemView *cell : m_aryItemViews)
        if (cell->parentWidget() == tile)
            views.append(cell);
    return views;
}

void HLSortWndCtrl::p_clearDirectly()
{
    // Pointers whose view is gone are skipped.
    for (const auto &view : std::as_const(m_aryChosenSdViews))
        if (view)
            view->setBIsChosen(false);
    for (const auto &view : std::as_const(m_aryChosenRIViews))
        if (view)
            view->setBIsChosen(false);
    m_aryChosenSdViews.clear();
    m_aryChosenRIViews.clear();
}

void HLSortWndCtrl::p_clear()
{
    p_clearDirectly();
    m_strTempSSID.clear();
    // Anchors go too, so the next press starts a fresh choice.
    m_vChosenFirstSdView = nullptr;
    m_vChosenFirstRIView = nullptr;
}

void HLSortWndCtrl::setAryChosenSdViews(const QList<HLSortSlidView *> &views)
{
    // Clearing unmarks both the chosen tiles and the chosen cells but keeps the anchors, which the
    // callers set afterwards.
    p_clearDirectly();
    for (HLSortSlidView *view : views) {
        m_aryChosenSdViews.append(view);
        view->setBIsChosen(true);
    }
}

void HLSortWndCtrl::setAryChosenRIViews(const QList<HLRenderItemView *> &views)
{
    p_clearDirectly();
    for (HLRenderItemView *view : views) {
        m_aryChosenRIViews.append(view);
        view->setBIsChosen(true);
    }
}

void HLSortWndCtrl::p_retargetChosenCells()
{
    // The first chosen cell finds the item the cells live in after the move.
    const QStringList chosen = chosenRDIDs();
    if (chosen.isEmpty() || !m_oTimeline)
        return;
    for (const auto &item : m_oTimeline->aryItems()) {
        const QStringList ids = item->resourceHashIDs();
        if (!ids.contains(chosen.first()))
            continue;
        m_strTempSSID = item->strSSID();
        // Cells grouped into other slideshow items by the move are no longer one choice.
        QList<HLRenderItemView *> kept;
        for (const auto &view : std::as_const(m_aryChosenRIViews))
            if (view && ids.contains(view->strID()))
                kept.append(view.data());
        const QPointer<HLRenderItemView> anchor = m_vChosenFirstRIView;
        setAryChosenRIViews(kept);
        // The old anchor stays only if it is still among the kept cells.
        m_vChosenFirstRIView = anchor && kept.contains(anchor.data()) ? anchor : QPointer<HLRenderItemView>();
        return;
    }
    // No item holds the first chosen cell any more, so the whole choice goes.
    p_clear();
}

void HLSortWndCtrl::p_ssMouseDown(HLSortSlidView *tile, QMouseEvent *event)
{
    const qsizetype pressed = m_arySlidViews.indexOf(tile);
    // A press on a tile outside the current layout is ignored.
    if (pressed < 0)
        return;
    // A tile choice clears the source item, which makes Delete remove tiles instead of cells.
    m_strTempSSID.clear();
    const auto after = HLSortChoice::press(choiceAmong(m_arySlidViews, m_aryChosenSdViews, m_vChosenFirstSdView), pressed,
                                           hlIsMaskShift(*event), hlIsMaskCommand(*event),
                                           HLSortChoice::AnchorRule::ChosenBefore);
    // Choosing tiles unchooses every cell as well, through p_clearDirectly.
    setAryChosenSdViews(viewsAt(m_arySlidViews, after.chosen));
    m_vChosenFirstSdView = after.anchor ? m_arySlidViews[*after.anchor] : nullptr;
    m_vChosenFirstRIView = nullptr;
    // Reset so the next drag after this press starts one internal drag.
    m_bDidDrag = false;
}

void HLSortWndCtrl::p_riMouseDown(HLRenderItemView *cell, QMouseEvent *event)
{
    auto *tile = qobject_cast<HLSortSlidView *>(cell->parentWidget());
    if (!tile)
        return;
    // The cell's tile becomes the source item for moves and for Delete.
    m_strTempSSID = tile->strID();
    // The choice is made among this tile's cells only; cells chosen in other tiles are unchosen by
    // setAryChosenRIViews.
    const QList<HLRenderItemView *> siblings = subItemViewsOf(tile);
    const auto after = HLSortChoice::press(choiceAmong(siblings, m_aryChosenRIViews, m_vChosenFirstRIView),
                                           siblings.indexOf(cell), hlIsMaskShift(*event), hlIsMaskCommand(*event),
                                           HLSortChoice::AnchorRule::ChosenAfter);
    setAryChosenRIViews(viewsAt(siblings, after.chosen));
    m_vChosenFirstRIView = after.anchor ? siblings[*after.anchor] : nullptr;
    m_vChosenFirstSdView = nullptr;
    m_bDidDrag = false;
}

void HLSortWndCtrl::p_ssMouseDrag(HLSortSlidView *tile, QMouseEvent *event)
{
    // Only a chosen tile starts a drag, and only once per press.
    if (!tile->bIsChosen() || m_bDidDrag)
        return;
    m_bDidDrag = true;
    const QPoint hot = event->position().toPoint();
    // A tile drag carries only the back view's type, so tiles refuse it and it can drop only
    // between tiles.
    HLInsideDrag::begin(tile, HLInsideDrag::mimeDataOf({kSortBackInsidePboardType}, hot),
                        QPixmap::fromImage(hlSnapshot(tile)), hot);
}

void HLSortWndCtrl::p_riMouseDragged(HLRenderItemView *cell, QMouseEvent *event)
{
    if (!cell->bIsChosen() || m_bDidDrag)
        return;
    m_bDidDrag = true;
    const QPoint hot = event->position().toPoint();
    // A cell drag carries both types, so it can drop between tiles or into a tile.
    HLInsideDrag::begin(cell, HLInsideDrag::mimeDataOf({kSortBackInsidePboardType, kSortSlidInsidePboardType}, hot),
                        QPixmap::fromImage(cell->imgThumb()), hot);
}

double HLSortWndCtrl::p_mapY(double y) const
{
    return HLSortGeometry::dropLineOf(y, m_board.tiles, m_board.backHeight);
}

void HLSortWndCtrl::p_sbDrop(double lineY, const QStringList &paths)
{
    // A line below the last tile gives an index past the list, which becomes an empty target ID.
    const std::size_t at = HLSortGeometry::insertionTileOf(lineY, m_board.tiles);
    p_sbMouseDrop(at < size_t(m_arySlidViews.size()) ? m_arySlidViews[qsizetype(at)]->strID() : QString(), paths);
}

void HLSortWndCtrl::p_sbMouseDrop(const QString &ssid, const QStringList &paths)
{
    // A drop with files only adds them; the choice is left alone.
    if (!paths.isEmpty()) {
        p_addVideosAndImagesOutTo(paths, ssid);
        return;
    }
    const QStringList cells = chosenRDIDs();
    if (!cells.isEmpty()) {
        // The source item is copied before the edit, since the choice may change while the gate
        // runs it.
        const QString source = m_strTempSSID;
        p_edit([&](HLTimelineItem &timeline) { timeline.moveOutTo(cells, source, ssid); });
        // After the move the choice follows the cells into the item that now holds them.
        p_retargetChosenCells();
        return;
    }
    const QStringList tiles = chosenSSIDs();
    if (!tiles.isEmpty())
        p_edit([&](HLTimelineItem &timeline) { timeline.move(tiles, ssid); });
}

void HLSortWndCtrl::p_ssMouseDrop(HLSortSlidView *tile, qint64 index, const QStringList &paths)
{
    const QList<HLRenderItemView *> siblings = subItemViewsOf(tile);
    // An index outside this tile's cells gives an empty "before".
    const QString before = index >= 0 && index < siblings.size() ? siblings[index]->strID() : QString();
    const QString target = tile->strID();
    if (!paths.isEmpty()) {
        p_addVideosAndImagesInTo(paths, target, before);
        return;
    }
    const QStringList cells = chosenRDIDs();
    if (cells.isEmpty())
        return; // a drop acts on the current choice only
    const QString source = m_strTempSSID;
    p_edit([&](HLTimelineItem &timeline) { timeline.moveInTo(cells, source, target, before); });
    p_retargetChosenCells();
}

void HLSortWndCtrl::p_keyDown(QKeyEvent *)
{
    const QStringList cells = chosenRDIDs();
    const QStringList tiles = chosenSSIDs();
    // Read before p_clear empties it.
    const QString ssid = m_strTempSSID;
    p_clear();
    // Cells are removed only when they were chosen in a tile; tiles are removed only when no
    // source item is set, which is the case after a tile press.
    if (!ssid.isEmpty() && !cells.isEmpty())
        p_edit([&](HLTimelineItem &timeline) { timeline.removeFrom(cells, ssid); });
    else if (ssid.isEmpty() && !tiles.isEmpty())
        p_edit([&](HLTimelineItem &timeline) { timeline.remove(tiles); });
}

void HLSortWndCtrl::add()
{
    // The panel runs modally over the sorter; no paths means nothing is added.
    const QStringList paths = m_panel ? m_panel(m_window) : QStringList();
    if (!paths.isEmpty())
        p_addVideosAndImagesOutTo(paths, QString());
}

void HLSortWndCtrl::p_ssAdd(HLSortSlidView *tile)
{
    const QString ssid = tile->strID();
    const QStringList paths = m_panel ? m_panel(m_window) : QStringList();
    if (!paths.isEmpty())
        p_addVideosAndImagesInTo(paths, ssid, QString());
}

void HLSortWndCtrl::p_addVideosAndImagesOutTo(const QStringList &paths, const QString &ssid)
{
    if (!m_blkAdd)
        return;
    // The target is captured by value and checked when the block runs, against the timeline as it
    // is then.
    m_blkAdd(paths, [ssid](HLTimelineItem &timeline, const ResourceItems &items) {
        // A target removed meanwhile puts the new items at the end.
        timeline.addOutTo(items, timeline.slideshowItemOf(ssid) ? ssid : QString());
    });
}

void HLSortWndCtrl::p_addVideosAndImagesInTo(const QStringList &paths, const QString &ssid, const QString &before)
{
    if (!m_blkAdd)
        return;
    m_blkAdd(paths, [ssid, before](HLTimelineItem &timeline, const ResourceItems &items) {
        // A target item removed meanwhile puts the new items at the end.
        if (timeline.slideshowItemOf(ssid))
            timeline.addInTo(items, ssid, before);
        else
            timeline.addOutTo(items, QString());
    });
}

void HLSortWndCtrl::p_edit(const std::function<void(HLTimelineItem &timeline)> &edit)
{
    // With no timeline or gate, that is after close, edits are dropped.
    if (!m_oTimeline || !m_gate)
        return;
    // The copy keeps the timeline alive for the edit even if m_oTimeline changes while the gate
    // runs it.
    const auto timeline = m_oTimeline;
    // The note carries Structure and Strip, so the sorter's own subscription lays the storyboard
    // out again after each of its edits.
    m_gate->perform(HLChange::Structure | HLChange::Strip, [&] { edit(*timeline); });
}
