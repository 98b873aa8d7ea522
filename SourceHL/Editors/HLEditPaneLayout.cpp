/*
 * Builds the scroll layout every edit pane shares and keeps its three views in step. The
 * constructor nests the panel vBase in the document view vBack inside the scroll view sclEdit, and
 * watches both the viewport and the panel, so that a resize of either runs updateFrames.
 * updateFrames gives vBack the panel's width and the taller of the panel's and the viewport's
 * heights, then pins the panel to the top; fitPanelHeight first refits the panel's fixed height to
 * its layout. The static helpers build a grid pane, bold section titles, aligned label columns and
 * slider gestures.
 */
#include "SourceHL/Editors/HLEditPaneLayout.h"

#include "SourceHL/Editors/HLEditorPane.h"
#include "widgets/HLViewHelper.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

HLEditPaneLayout::HLEditPaneLayout(QWidget *parent)
    : QObject(parent)
    , m_sclEdit(new QScrollArea(parent))
    , m_vBack(new QWidget)
    , m_vBase(new QWidget(m_vBack))
{
    m_sclEdit->setObjectName(QStringLiteral("sclEdit"));
    m_vBack->setObjectName(QStringLiteral("vBack"));
    m_vBase->setObjectName(QStringLiteral("vBase"));
    m_sclEdit->setFrameShape(QFrame::NoFrame);
    m_sclEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sclEdit->setWidget(m_vBack); // sized by us, not by the scroll view
    m_sclEdit->viewport()->setAutoFillBackground(false);
    m_vBack->setAutoFillBackground(false);
    // Both filters feed eventFilter: a viewport resize changes the height vBack must fill, and a
    // panel resize changes its width and height.
    m_sclEdit->viewport()->installEventFilter(this);
    m_vBase->installEventFilter(this);
    // Runs once here so that vBack has its size before the first resize event comes in.
    updateFrames();
}

// grid is an out-parameter that receives the new grid, which the panel owns; the layout object is
// a child of view, so it lives as long as view does.
HLEditPaneLayout *HLEditPaneLayout::withGrid(QWidget *view, int panelWidth, QGridLayout *&grid)
{
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *layout = new HLEditPaneLayout(view);
    outer->addWidget(layout->sclEdit());
    QWidget *base = layout->vBase();
    // Only the width is fixed here; the panel's height still has to be fixed by the caller once
    // the grid holds its rows, for instance with fitPanelHeight.
    base->setFixedWidth(panelWidth);
    grid = new QGridLayout(base);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(8);
    return layout;
}

bool HLEditPaneLayout::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Resize && watched == m_vBase) || hlIsViewportResize(m_sclEdit, watched, event))
        updateFrames();
    // The base filter returns false, so the watched views still get every event, resizes included.
    return QObject::eventFilter(watched, event);
}

QLabel *HLEditPaneLayout::sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void HLEditPaneLayout::alignLabelColumns(std::initializer_list<QGridLayout *> grids)
{
    int widest = 0;
    // Only column-0 cells that hold a QLabel count; labels 60 and 74 wide in two grids give both
    // grids a first column at least 74 wide.
    for (QGridLayout *grid : grids)
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem *item = grid->itemAtPosition(row, 0); item && qobject_cast<QLabel *>(item->widget()))
                widest = std::max(widest, item->widget()->sizeHint().width());
    // A second pass is needed because the widest label is known only after every grid has been
    // read; an empty list sets nothing.
    for (QGridLayout *grid : grids)
        grid->setColumnMinimumWidth(0, widest);
}

void HLEditPaneLayout::makeSliderDragsGestures(QWidget *pane, const HLEditorPane *editor)
{
    for (QSlider *slider : pane->findChildren<QSlider *>()) {
        // The slider is the connection's context, so the connections go with it; editor is
        // captured as a raw pointer and has to outlive the pane's sliders.
        QObject::connect(slider, &QSlider::sliderPressed, slider, [editor] { editor->beginGesture(); });
        QObject::connect(slider, &QSlider::sliderReleased, slider, [editor] { editor->endGesture(); });
    }
}

void HLEditPaneLayout::fitPanelHeight()
{
    if (QLayout *layout = m_vBase->layout()) {
        // Until a layout has been shown once, hiding a part tells only the layout that holds
        // it: the layouts above keep the size they had taken for the part, and the panel
        // would be as tall as with it. Their sizes are taken again.
        for (QWidget *part : m_vBase->findChildren<QWidget *>())
            part->updateGeometry();
        // Taken after the refresh, the hint counts only the parts that are shown.
        m_vBase->setFixedHeight(layout->sizeHint().height());
    }
    updateFrames();
}

void HLEditPaneLayout::updateFrames()
{
    // A panel 600 tall in a 400-tall viewport makes vBack 600 tall, so it scrolls; a panel 300
    // tall gives vBack 400, filling the viewport.
    const int height = std::max(m_vBase->height(), m_sclEdit->viewport()->height());
    if (m_vBack->size() != QSize(m_vBase->width(), height))
        m_vBack->resize(m_vBase->width(), height);
    m_vBase->move(0, 0); // y-down: the panel's top on the document's top
}
