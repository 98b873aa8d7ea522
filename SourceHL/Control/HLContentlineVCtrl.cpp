/*
 * Builds the content line and routes all traffic between its three line controllers and the owner.
 * One horizontally scrolled back view stacks the strip row and the text line row under the play
 * line's head and tail; the audio line has a scroll area of its own. Each line reports its choice,
 * clicked items, edits and model changes through callbacks set here. A choice clears the other two
 * lines' chosen views, is stored as the merged choice and is passed on with a template kind and
 * name. Widths follow rebuilt signals and viewport resizes, and x positions become play times
 * through the strip geometry.
 */
#include "SourceHL/Control/HLContentlineVCtrl.h"

#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Control/HLAudiolineVCtrl.h"
#include "SourceHL/Control/HLTextlineVCtrl.h"
#include "SourceHL/Control/HLTimelineVCtrl.h"
#include "SourceHL/Model/Audioline/HLAudiolineItem.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTimelineItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"
#include "SourceHL/View/HLAudiolineBackView.h"
#include "SourceHL/View/HLContentlineBackView.h"
#include "SourceHL/View/HLLineGeometry.h"
#include "SourceHL/View/HLPlaylineHeadView.h"
#include "SourceHL/View/HLPlaylineTailView.h"
#include "SourceHL/View/HLStripGeometry.h"
#include "SourceHL/View/HLTimelineBackView.h"
#include "SourceHL/View/HLTextItemView.h"
#include "SourceHL/View/HLTextlineBackView.h"
#include "SourceHL/View/HLTimelineItemUI.h"
#include "widgets/HLUITTLineBackView.h"
#include "widgets/HLViewHelper.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// The three line controllers are members declared first, so they exist before any view below is
// built or placed.
HLContentlineVCtrl::HLContentlineVCtrl(HLEditGate &gate)
    : m_vCtrlTimeline(std::make_unique<HLTimelineVCtrl>(gate)),
      m_vCtrlTextline(std::make_unique<HLTextlineVCtrl>(gate)),
      m_vCtrlAudioline(std::make_unique<HLAudiolineVCtrl>(gate))
{
    // m_view gets no parent here; the owner places it, and the destructor frees it only if it is
    // still alive.
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("HLContentlineVCtrl"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slvContentline = new QScrollArea(m_view);
    m_slvContentline->setObjectName(QStringLiteral("slvContentline"));
    m_slvContentline->setFrameShape(QFrame::NoFrame);
    m_slvContentline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_slvContentline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_slvContentline->setWidgetResizable(false);
    layout->addWidget(m_slvContentline);

    m_vContentlineBack = new HLContentlineBackView;
    m_vContentlineBack->setObjectName(QStringLiteral("vContentlineBack"));
    // The back view and the viewport get the same dark fill, so the viewport around the back view
    // matches it.
    for (QWidget *area : {static_cast<QWidget *>(m_vContentlineBack), m_slvContentline->viewport()}) {
        area->setAutoFillBackground(true);
        QPalette palette = area->palette();
        palette.setColor(QPalette::Window, QColor::fromRgbF(0.12, 0.12, 0.12));
        area->setPalette(palette);
    }
    m_vPlaylineHead = new HLPlaylineHeadView(m_vContentlineBack);
    m_vPlaylineTail = new HLPlaylineTailView(m_vContentlineBack);
    m_slvContentline->setWidget(m_vContentlineBack);
    // Viewport resizes reach eventFilter, which refits the back view's width and fills newly
    // visible strip cells.
    m_slvContentline->viewport()->installEventFilter(this);
    hlWheelScrollsSideways(m_slvContentline);
    // The strip makes its cells as its rows come into view, and its captions follow the view's edge.
    connect(m_slvContentline->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_vCtrlTimeline->fillCellsInView();
        m_vCtrlTimeline->redrawCaptions();
    });
    // p_placeLines must run before p_layoutLines, which positions the text row it creates.
    p_placeLines();

    // The back view keeps this callback. Through the guard, a press that arrives after this
    // controller is gone does nothing.
    QPointer<HLContentlineVCtrl> self(this);
    m_vContentlineBack->setUpFeedback([self](double x) {
        if (self)
            self->p_seekAt(x);
    });
    // Callbacks are wired first, then the rows get their geometry, then the play line starts at UI
    // offset 0.
    p_setupLineCallbacks();
    p_layoutLines();
    updatePlaylineX(0);
}

namespace {

// Example: an audio line whose last clip ends at UI offset 300.2 gets a minimum width of
// ceil(350.2) = 351.
constexpr double kAudiolineTail = 50; // room after the last clip

} // namespace

HLContentlineVCtrl::~HLContentlineVCtrl()
{
    // Unless the window that holds them went first.
    delete m_view;
    // Both are QPointers, so this delete is a no-op when the widget is already gone. The audio
    // area is never given a parent here, so unless the owner places it, this is where it is freed.
    delete m_vAudiolineArea;
}

void HLContentlineVCtrl::p_placeLines()
{
    // The strip only changes parent here; its geometry is set in p_layoutLines.
    m_vCtrlTimeline->view()->setParent(m_vContentlineBack);
    // The text line's row goes under the strip, the line centred in it.
    m_vTextlineBack = new HLUITTLineBackView(m_vContentlineBack);
    m_vTextlineBack->setObjectName(QStringLiteral("vTextlineBack"));
    auto *textLayout = new QVBoxLayout(m_vTextlineBack);
    textLayout->setContentsMargins(0, 0, 0, 0);
    // The text line is fixed to kTextlineRowHeight and centred in a back row that p_layoutLines
    // makes kTextlineBackHeight tall.
    m_vCtrlTextline->view()->setFixedHeight(int(kTextlineRowHeight));
    textLayout->addWidget(m_vCtrlTextline->view(), 0, Qt::AlignVCenter);
    // Raised after the rows are made, tail first, so the head ends on top of everything.
    m_vPlaylineTail->raise(); // the play line stands over the lines
    m_vPlaylineHead->raise();

    // The audio line scrolls on its own: its cells follow the order of the music, not time.
    m_slvAudioline = new QScrollArea;
    m_slvAudioline->setObjectName(QStringLiteral("slvAudioline"));
    m_slvAudioline->setFrameShape(QFrame::NoFrame);
    m_slvAudioline->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_slvAudioline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_slvAudioline->setWidgetResizable(true); // never narrower than what is visible
    m_slvAudioline->setWidget(m_vCtrlAudioline->view());
    hlWheelScrollsSideways(m_slvAudioline);
    // The row's painted background shows through: the line has none of its own.
    m_slvAudioline->viewport()->setAutoFillBackground(false);
    m_vCtrlAudioline->view()->setAutoFillBackground(false);
    m_vCtrlAudioline->view()->setFixedHeight(int(kAudioCellHeight));
    m_vAudiolineArea = new QWidget;
    m_vAudiolineArea->setObjectName(QStringLiteral("vAudiolineArea"));
    auto *audioLayout = new QVBoxLayout(m_vAudiolineArea);
    // The left margin matches the kLineMargin inset that p_layoutLines gives the strip and text
    // rows, so all three lines start at the same x. The 3 sits at the top.
    audioLayout->setContentsMargins(int(HLStripGeometry::kLineMargin), 3, 0, 0);
    audioLayout->addWidget(m_slvAudioline);
}

void HLContentlineVCtrl::p_setupLineCallbacks()
{
    // The widths follow the lines as they are made anew.
    connect(m_vCtrlTimeline.get(), &HLTimelineVCtrl::rebuilt, this, [this] {
        updateContentlineWidth();
        emit lineRebuilt(HLChange::Strip);
    });
    connect(m_vCtrlTextline.get(), &HLTextlineVCtrl::rebuilt, this, [this] {
        updateContentlineWidth();
        emit lineRebuilt(HLChange::Textline);
    });
    connect(m_vCtrlAudioline.get(), &HLAudiolineVCtrl::rebuilt, this, [this] {
        updateAudiolineWidth();
        emit lineRebuilt(HLChange::Audioline);
    });
    // The lines are ours and go with us, so their callbacks may hold this.
    m_vCtrlTimeline->setupStatus(
        [this](const QString &sssid, const QString &tssid, const QString &rdid) { p_timelineStatus(sssid, tssid, rdid); },
        [this](QWidget *view) { p_seekToItem(view); }, [this] { p_edit(); },
        [this] { p_lineContentDidChange(true); });
    m_vCtrlTextline->setupStatus([this](const QString &ttid) { p_textlineStatus(ttid); },
                                 [this](HLTextItemView *view) { p_seekToItem(view); }, [this] { p_edit(); },
                                 [this] { p_lineContentDidChange(false); });
    m_vCtrlAudioline->setupStatus([this](const QString &auid) { p_audiolineStatus(auid); }, [this] { p_edit(); },
                                  [this] { p_audiolineContentDidChange(); });
}

void HLContentlineVCtrl::setupWarning(const Block &warning)
{
    // The same warning block goes to all three lines.
    m_vCtrlTimeline->setupWarning(warning);
    m_vCtrlTextline->setupWarning(warning);
    m_vCtrlAudioline->setupWarning(warning);
}

void HLContentlineVCtrl::setupChoose(ChooseBlock choose, SeekBlock seek, Block edit, ContentBlock content)
{
    // Any of these may be empty; every use checks before calling.
    m_blkChoose = std::move(choose);
    m_blkSeek = std::move(seek);
    m_blkEdit = std::move(edit);
    m_blkContent = std::move(content);
}

// Rows stack from the top. With a head height h, the strip spans y = h to h + kRowHeight, and the
// text back row follows right under it.
void HLContentlineVCtrl::p_layoutLines()
{
    const int width = m_vContentlineBack->width();
    const int margin = int(HLStripGeometry::kLineMargin);
    int y = m_vPlaylineHead->height();
    QWidget *strip = m_vCtrlTimeline->view();
    // Rows start at kLineMargin and fill the rest of the width, clamped to 0 when the back view is
    // narrower than the margin.
    strip->setGeometry(margin, y, std::max(0, width - margin), int(HLStripGeometry::kRowHeight));
    y += int(HLStripGeometry::kRowHeight);
    m_vTextlineBack->setGeometry(margin, y, std::max(0, width - margin), int(kTextlineBackHeight));
    y += int(kTextlineBackHeight);
    // The total becomes the back view's fixed height, and the tail spans from under the head down
    // to that bottom.
    m_vContentlineBack->setFixedHeight(y);
    m_vPlaylineHead->move(m_vPlaylineHead->x(), 0);
    m_vPlaylineTail->setGeometry(m_vPlaylineTail->x(), m_vPlaylineHead->height(), m_vPlaylineTail->width(),
                                 y - m_vPlaylineHead->height());
    // The height also includes the always-on horizontal scroll bar, so the rows fit without a
    // vertical bar, which is turned off.
    m_slvContentline->setFixedHeight(y + m_slvContentline->horizontalScrollBar()->sizeHint().height());
}

bool HLContentlineVCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (hlIsViewportResize(m_slvContentline, watched, event)) {
        updateContentlineWidth();
        m_vCtrlTimeline->fillCellsInView();
    }
    // The event always continues; this filter only watches.
    return QObject::eventFilter(watched, event);
}

void HLContentlineVCtrl::updateTimeline(const std::shared_ptr<HLTimelineItem> &timeline)
{
    m_vCtrlTimeline->updateModel(timeline);
}

void HLContentlineVCtrl::updateTextline(const std::shared_ptr<HLTextlineItem> &textline)
{
    m_vCtrlTextline->updateModel(textline);
}

void HLContentlineVCtrl::updateAudioline(const std::shared_ptr<HLAudiolineItem> &audioline)
{
    m_vCtrlAudioline->updateModel(audioline);
}

void HLContentlineVCtrl::updateTimelineUI()
{
    m_vCtrlTimeline->updateUI();
}

void HLContentlineVCtrl::updateTextlineUI()
{
    m_vCtrlTextline->updateUI();
}

void HLContentlineVCtrl::updateAudiolineUI()
{
    m_vCtrlAudioline->updateUI();
}

// Returns a reference to the controller's pointer, which may be null before a model is set.
const std::shared_ptr<HLTimelineItem> &HLContentlineVCtrl::oTimeline() const
{
    return m_vCtrlTimeline->oTimeline();
}

const std::shared_ptr<HLTextlineItem> &HLContentlineVCtrl::oTextline() const
{
    return m_vCtrlTextline->oTextline();
}

const std::shared_ptr<HLAudiolineItem> &HLContentlineVCtrl::oAudioline() const
{
    return m_vCtrlAudioline->oAudioline();
}

QString HLContentlineVCtrl::strAddSSID() const
{
    return m_vCtrlTimeline->strAddSSID();
}

void HLContentlineVCtrl::updateContentlineWidth()
{
    const double visible = m_slvContentline->viewport()->width();
    // With no timeline, the strip's maximum is -kCellWidth and the text line's is 0;
    // contentWidthOf combines these with the visible width.
    const double timelineMax = oTimeline() ? HLTimelineItemUI::maxUIOffset(*oTimeline()) : -HLStripGeometry::kCellWidth;
    const double textlineMax = oTextline() ? HLTextlineItemUI::maxUIOffset(*oTextline()) : 0;
    // The play line's centre is read before the resize and relayout, then both play line parts are
    // put back at that x.
    const double center = m_vPlaylineHead->center();
    m_vContentlineBack->resize(int(std::ceil(HLStripGeometry::contentWidthOf(visible, timelineMax, textlineMax))),
                               m_vContentlineBack->height());
    p_layoutLines();
    m_vPlaylineHead->update(center);
    m_vPlaylineTail->update(center);
}

void HLContentlineVCtrl::updateAudiolineWidth()
{
    // The scroll area widens the line to what is visible; past that it scrolls.
    const double content = oAudioline() ? HLAudiolineItemUI::maxUIOffset(*oAudioline()) : 0;
    // Only a minimum: the resizable scroll area widens the view to the visible width and scrolls
    // beyond that.
    m_vCtrlAudioline->view()->setMinimumWidth(int(std::ceil(content + kAudiolineTail)));
}

void HLContentlineVCtrl::updatePlaylineX(double offset)
{
    const double x = HLStripGeometry::playlineXOf(offset);
    m_vPlaylineHead->update(x);
    m_vPlaylineTail->update(x);
}

void HLContentlineVCtrl::p_seekAt(double x)
{
    if (!m_blkSeek)
        return;
    // With no timeline, the time is offset / 16. For example, an offset of 32 gives time 2.0.
    const float offset = HLStripGeometry::seekOffsetOf(x);
    const float time = oTimeline() ? HLTimelineItemUI::timeAtUI(*oTimeline(), offset) : offset / 16.0f;
    m_blkSeek(time);
}

void HLContentlineVCtrl::seekNow()
{
    // Seeks to the head's centre, which the play line head keeps in back view coordinates.
    p_seekAt(m_vPlaylineHead->center());
}

void HLContentlineVCtrl::p_seekToItem(QWidget *view)
{
    // The item's rect is mapped into the back view, the same space as the head centre. A view at x
    // 120 with width 80 gives the span 120 to 200.
    const QRect r(view->mapTo(m_vContentlineBack, QPoint(0, 0)), view->size());
    const double left = r.x();
    if (HLStripGeometry::seeksToItem(m_vPlaylineHead->center(), left, left + r.width()))
        p_seekAt(left);
}

void HLContentlineVCtrl::p_timelineStatus(const QString &sssid, const QString &tssid, const QString &rdid)
{
    m_vCtrlTextline->clear();
    m_vCtrlAudioline->clear();
    HLContentChoice choice;
    choice.strSSSID = sssid;
    choice.strTSSID = tssid;
    choice.strRDID = rdid;
    // Any one of the three ids makes the choice editable, rdid included, even though rdid plays no
    // part in the kind or the name below.
    choice.bCanEdit = !sssid.isEmpty() || !tssid.isEmpty() || !rdid.isEmpty();
    p_choiceChanged(choice);
    // The kind is 2 whenever tssid is set, and 0 otherwise. The lookup id is sssid when set,
    // otherwise tssid, so an empty pair leads to an empty name.
    p_choose(tssid.isEmpty() ? 0 : 2, !sssid.isEmpty() ? sssid : tssid);
}

void HLContentlineVCtrl::p_textlineStatus(const QString &ttid)
{
    m_vCtrlTimeline->clear();
    m_vCtrlAudioline->clear();
    HLContentChoice choice;
    choice.strTTID = ttid;
    choice.bCanEdit = !ttid.isEmpty();
    p_choiceChanged(choice);
    // An empty ttid reports kind 0 with an empty name.
    p_choose(ttid.isEmpty() ? 0 : 3, ttid);
}

void HLContentlineVCtrl::p_audiolineStatus(const QString &auid)
{
    m_vCtrlTimeline->clear();
    m_vCtrlTextline->clear();
    HLContentChoice choice;
    choice.strAUID = auid;
    choice.bCanEdit = !auid.isEmpty();
    p_choiceChanged(choice);
    // An audio choice always reports kind 0 with an empty name; only the merged choice carries
    // auid.
    p_choose(0, QString());
}

void HLContentlineVCtrl::p_choiceChanged(const HLContentChoice &choice)
{
    // The choice is stored before the block runs, so choice() already returns it inside the
    // callback.
    m_choice = choice;
    if (m_blkChoice)
        m_blkChoice(m_choice);
}

void HLContentlineVCtrl::p_choose(qint64 kind, const QString &identifier)
{
    if (m_blkChoose)
        m_blkChoose(kind, p_nameOf(kind, identifier));
}

QString HLContentlineVCtrl::p_nameOf(qint64 kind, const QString &identifier) const
{
    // An empty identifier, or any kind other than 0, 2 or 3, gives an empty name.
    if (identifier.isEmpty())
        return {};
    if (kind == 0 || kind == 2) {
        // Kinds 0 and 2 both look up a slideshow item by the id; kind 0 names its slideshow info
        // and kind 2 its transition info.
        const auto item = oTimeline() ? oTimeline()->slideshowItemOf(identifier) : nullptr;
        if (!item)
            return {};
        if (kind == 0)
            return item->oSlideshowInfo() ? item->oSlideshowInfo()->strName() : QString();
        return item->oTransitionInfo() ? item->oTransitionInfo()->strName() : QString();
    }
    if (kind == 3 && oTextline()) {
        const auto item = oTextline()->textItemOf(identifier);
        return item && item->oTextInfo() ? item->oTextInfo()->strName() : QString();
    }
    return {};
}

void HLContentlineVCtrl::quaryEditingInfo(const ChooseBlock &block) const
{
    // Nothing is reported when nothing is editable or no block is given.
    if (!block || !m_choice.bCanEdit)
        return;
    // Precedence here is sssid, then tssid, then the text id; a choice with none of these falls to
    // kind 3.
    const qint64 kind = !m_choice.strSSSID.isEmpty() ? 0 : (!m_choice.strTSSID.isEmpty() ? 2 : 3);
    const QString identifier = !m_choice.strSSSID.isEmpty()   ? m_choice.strSSSID
                               : !m_choice.strTSSID.isEmpty() ? m_choice.strTSSID
                                                              : m_choice.strTTID;
    block(kind, p_nameOf(kind, identifier));
}

void HLContentlineVCtrl::p_edit()
{
    if (m_blkEdit)
        m_blkEdit();
}

void HLContentlineVCtrl::p_contentDidChange(bool timeScaled)
{
    if (m_blkContent)
        m_blkContent(timeScaled);
}

void HLContentlineVCtrl::p_lineContentDidChange(bool timeScaled)
{
    p_contentDidChange(timeScaled);
}

void HLContentlineVCtrl::p_audiolineContentDidChange()
{
    p_contentDidChange(false);
}

bool HLContentlineVCtrl::isThereChosen() const
{
    return m_vCtrlTimeline->isThereChosen() || m_vCtrlTextline->isThereChosen() || m_vCtrlAudioline->isThereChosen();
}

void HLContentlineVCtrl::deleteTheChosen()
{
    m_vCtrlTimeline->deleteTheChosen();
    m_vCtrlTextline->deleteTheChosen();
    m_vCtrlAudioline->deleteTheChosen();
}

void HLContentlineVCtrl::clear()
{
    m_vCtrlTimeline->clear();
    m_vCtrlTextline->clear();
    m_vCtrlAudioline->clear();
}
