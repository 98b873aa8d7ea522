/*
 * Controls a scrolling grid of template tiles from one quartz pool and plays a live preview in the
 * tile under the pointer. The constructor builds one tile per template (for type 0 only those of
 * this grid's UI type), lays them out and watches viewport resizes to lay them out again. Entering
 * a tile makes a renderer, fed with sample pictures or sample text, and starts a 30-per-second
 * timer; each tick advances a looping clock by real elapsed time and shows a snapshot. Pressing a
 * tile chooses it and tells the owner; leaving it stops the timer.
 */
#include "SourceHL/Windows/HLQuartzPreviewVCtrl.h"

#include "Platform/Composer/TextSample.h"
#include "SourceHL/Common/HLMachTime.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLSlideshowRender.h"
#include "SourceHL/Model/Render/HLTextRender.h"
#include "SourceHL/Model/Render/HLTransitionRender.h"
#include "SourceHL/View/HLQuartzPreviewView.h"
#include "widgets/HLResourceFolder.h"
#include "widgets/HLViewHelper.h"

#include <QDir>
#include <QEvent>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {
// Integer division gives 33 ms, about 30 ticks a second.
constexpr int kPreviewInterval = 1000 / 30;
} // namespace

std::unique_ptr<HLQuartzPreviewVCtrl> HLQuartzPreviewVCtrl::quartzPreviewVCtrlOf(QuartzUIType uiType)
{
    return std::unique_ptr<HLQuartzPreviewVCtrl>(new HLQuartzPreviewVCtrl(uiType));
}

HLQuartzPreviewVCtrl::HLQuartzPreviewVCtrl(QuartzUIType uiType)
    : m_enUIType(uiType)
    , m_view(new QScrollArea)
    , m_vContentView(new QWidget)
    , m_tTimer(new QTimer(this))
    , m_clock(&HLMachTime::machTime)
{
    m_view->setObjectName(QStringLiteral("vQuartzGrid%1").arg(uiType));
    m_view->setFrameShape(QFrame::NoFrame);
    // The grid is laid out to the viewport's width, so only vertical scrolling is needed.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setWidget(m_vContentView);
    // p_FrameDidChange sizes the content itself from the grid layout's height.
    m_view->setWidgetResizable(false);
    // The viewport is filtered to catch its resizes.
    m_view->viewport()->installEventFilter(this);
    m_tTimer->setInterval(kPreviewInterval);
    m_tTimer->setTimerType(Qt::PreciseTimer);
    connect(m_tTimer, &QTimer::timeout, this, &HLQuartzPreviewVCtrl::p_previewFeedback);
    // Tiles come before the layout, and the layout before scrolling, so the scroll range exists
    // when it goes to the top.
    p_SetupPreviews();
    p_FrameDidChange();
    scrollToUp();
}

HLQuartzPreviewVCtrl::~HLQuartzPreviewVCtrl()
{
    p_stopPreviewing();
    // The view may have been given to a parent; it goes with this controller all the same.
    delete m_view.data();
}

bool HLQuartzPreviewVCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (hlIsViewportResize(m_view, watched, event))
        p_FrameDidChange();
    // The event is not consumed; the viewport still handles its resize.
    return QObject::eventFilter(watched, event);
}

void HLQuartzPreviewVCtrl::p_SetupPreviews()
{
    // Tile callbacks that arrive after this controller is gone do nothing.
    QPointer<HLQuartzPreviewVCtrl> self(this);
    const auto enter = [self](HLQuartzPreviewView *tile) { if (self) self->p_enter(tile); };
    const auto down = [self](HLQuartzPreviewView *tile) { if (self) self->p_down(tile); };
    const auto exit = [self](HLQuartzPreviewView *tile) { if (self) self->p_exit(tile); };
    const auto pool = HLQuartzPool::quartzPoolOf(enType());
    for (const QString &name : pool->quartzNames()) {
        // A type-0 pool holds templates of several UI types, and this grid takes only its own;
        // other pools take every template.
        if (enType() == 0 && HLQuartzRules::UITypeOf(0, name.toStdString()) != m_enUIType)
            continue;
        const auto item = pool->quartzOf(name);
        const QSizeF size = HLQuartzPreviewView::previewViewSize();
        // Every tile starts at the origin; p_FrameDidChange places them.
        auto *tile = HLQuartzPreviewView::quartzPreviewViewOf(QRectF(QPointF(0, 0), size), name,
                                                              item ? item->imgThumb() : QImage(), m_vContentView);
        tile->setUpMouseEnter(enter, down, exit);
        m_aryPreviewViews.append(tile);
    }
}

void HLQuartzPreviewVCtrl::p_FrameDidChange()
{
    const QSize visible = m_view->viewport()->size();
    const auto layout = HLQuartzGridLayout::layoutOf(visible.width(), visible.height(), m_aryPreviewViews.size());
    // Rounding up keeps the last row from being cut off.
    const int height = int(std::ceil(layout.contentHeight));
    m_vContentView->resize(visible.width(), height);
    for (qsizetype i = 0; i < m_aryPreviewViews.size(); ++i) {
        // y-up origin to the widget's y-down top edge
        const double top = height - (layout.yOf(i) + HLQuartzGridLayout::kTileHeight);
        m_aryPreviewViews[i]->move(int(std::lround(layout.xOf(i))), int(std::lround(top)));
    }
}

void HLQuartzPreviewVCtrl::setBCanChoose(bool can)
{
    for (HLQuartzPreviewView *tile : std::as_const(m_aryPreviewViews))
        tile->setBCanChoose(can);
}

void HLQuartzPreviewVCtrl::setStrChosenName(const QString &name)
{
    // Cleared first, so a null name, or one matching no tile, leaves nothing chosen; if several
    // tiles match, all are marked and the last one is kept.
    m_vChosenView = nullptr;
    for (HLQuartzPreviewView *tile : std::as_const(m_aryPreviewViews)) {
        const bool chosen = !name.isNull() && tile->strTitle() == name;
        tile->setBIsChosen(chosen);
        if (chosen)
            m_vChosenView = tile;
    }
}

QString HLQuartzPreviewVCtrl::strChosenName() const
{
    return m_vChosenView ? m_vChosenView->strTitle() : QString();
}

HLQuartzPreviewView *HLQuartzPreviewVCtrl::quartzPreviewOf(const QString &name) const
{
    for (HLQuartzPreviewView *tile : m_aryPreviewViews)
        if (tile->strTitle() == name)
            return tile;
    return nullptr;
}

void HLQuartzPreviewVCtrl::scrollToUp()
{
    m_view->verticalScrollBar()->setValue(0);
}

void HLQuartzPreviewVCtrl::scrollToVisible()
{
    // Only a tile still in this grid is scrolled to, with a gap's margin above and below.
    if (m_vChosenView && m_aryPreviewViews.contains(m_vChosenView.data()))
        m_view->ensureWidgetVisible(m_vChosenView, 0, int(HLQuartzGridLayout::kGap));
}

void HLQuartzPreviewVCtrl::clear()
{
    p_stopPreviewing();
    // An empty image takes the last preview frame off the tile.
    if (m_vDisplayView)
        m_vDisplayView->update(QImage());
    m_vDisplayView = nullptr;
}

bool HLQuartzPreviewVCtrl::isPreviewing() const
{
    return m_tTimer->isActive();
}

void HLQuartzPreviewVCtrl::p_enter(HLQuartzPreviewView *tile)
{
    // Stopping first matters: p_startPreviewing returns early while the timer runs and would not
    // reset the clock.
    p_stopPreviewing();
    // Every tile is reset, not only the last shown one.
    for (HLQuartzPreviewView *each : std::as_const(m_aryPreviewViews))
        each->update(QImage());
    if (m_vDisplayView)
        m_vDisplayView->update(QImage());
    m_vDisplayView = tile;
    // p_renderOf also sets m_dDuration, the loop length the ticks use.
    m_oDisplayRender = p_renderOf(tile->strTitle());
    // A template whose renderer can't be made keeps its thumbnail and runs no timer.
    if (m_oDisplayRender)
        p_startPreviewing();
}

void HLQuartzPreviewVCtrl::p_down(HLQuartzPreviewView *tile)
{
    // Only the pressed tile stays chosen.
    for (HLQuartzPreviewView *each : std::as_const(m_aryPreviewViews))
        each->setBIsChosen(each == tile);
    m_vChosenView = tile;
    if (m_blkFeedback)
        m_blkFeedback();
}

void HLQuartzPreviewVCtrl::p_exit(HLQuartzPreviewView *tile)
{
    p_stopPreviewing();
    // The renderer is kept until the next enter; with no display view the next tick would stop
    // anyway.
    m_vDisplayView = nullptr;
    tile->update(QImage());
}

QList<QImage> HLQuartzPreviewVCtrl::p_previewImages(int count)
{
    // Read once: every hover of every grid shows the same pictures.
    static QHash<int, QImage> loaded;
    QList<QImage> images;
    for (int k = 0; k < count; ++k) {
        auto found = loaded.find(k);
        if (found == loaded.end())
            found = loaded.insert(k, QImage(QDir(HLResourceFolder::path()).filePath(QStringLiteral("Preview%1.png").arg(k))));
        if (!found->isNull())
            images.append(*found);
    }
    return images;
}

std::unique_ptr<HLRender> HLQuartzPreviewVCtrl::p_renderOf(const QString &name)
{
    const auto item = HLQuartzPool::quartzPoolOf(enType())->quartzOf(name);
    if (!item)
        return nullptr;
    const QVariantMap &info = item->dicInfo();
    // A missing BestDuration reads as 0 before loopOf.
    m_dDuration = HLQuartzPreviewClock::loopOf(enType(), info.value(QStringLiteral("BestDuration")).toDouble());
    switch (enType()) {
    // Type 0 gets BestCount preview pictures; type 2 gets the first and last as its two sides; any
    // other type gets sample text.
    case 0: {
        auto render = HLSlideshowRender::initFreely(true, item->strName(), item->oContent());
        if (render) {
            QList<Picture> pictures;
            for (const QImage &image : p_previewImages(info.value(QStringLiteral("BestCount")).toInt()))
                pictures.append(Picture::fromImage(image));
            render->updateImages(pictures);
        }
        return render;
    }
    case 2: {
        auto render = HLTransitionRender::initFreely(true, item->strName(), item->oContent());
        if (render) {
            const QList<QImage> images = p_previewImages(2);
            // With one image both sides are the same picture; with none both are empty Pictures.
            render->updateImageA(images.isEmpty() ? Picture() : Picture::fromImage(images.first()));
            render->updateImageB(images.isEmpty() ? Picture() : Picture::fromImage(images.last()));
        }
        return render;
    }
    default: {
        auto render = HLTextRender::initFreely(true, item->strName(), item->oContent());
        if (render) {
            render->updateContent(TextSample::word());
            render->updateFontName(TextSample::fontName());
        }
        return render;
    }
    }
}

void HLQuartzPreviewVCtrl::p_startPreviewing()
{
    // A running preview keeps its clock.
    if (m_tTimer->isActive())
        return;
    m_tTimer->start();
    m_dNowTime = 0;
    m_iFramesShown = 0;
    // Marking the start time makes the first tick measure from here.
    m_iMarkTime = m_clock();
}

void HLQuartzPreviewVCtrl::p_stopPreviewing()
{
    m_tTimer->stop();
}

void HLQuartzPreviewVCtrl::p_previewFeedback()
{
    // A tick with nothing to show stops the timer.
    if (!m_oDisplayRender || !m_vDisplayView) {
        p_stopPreviewing();
        return;
    }
    const quint64 now = m_clock();
    // Measured real time, scaled by the type's speed, keeps late ticks from slowing the preview.
    const float elapsed = float(HLMachTime::normalTimeFrom(now - m_iMarkTime)) * HLQuartzPreviewClock::speedOf(enType());
    // Moving the mark every tick makes elapsed the time since the last tick only.
    m_iMarkTime = now;
    // The clock wraps within the loop length.
    m_dNowTime = HLQuartzPreviewClock::wrapped(m_dNowTime, elapsed, m_dDuration);
    const float time = HLQuartzPreviewClock::renderTimeOf(enType(), m_dNowTime, m_dDuration);
    m_vDisplayView->update(m_oDisplayRender->snapshotNSImageAt(time));
    ++m_iFramesShown;
}
