/*
 * Builds and drives the edit pane for the transition of one slideshow item. The constructor lays
 * out a duration slider and field, a template pop-up with a preview tile, an Apply to All button
 * for each, and a Done bar. Each edit of the open item goes through p_write with a change kind,
 * Timing or Style, and a refresh callback that reloads only the matching controls from the item.
 * The apply-to-all buttons pass the current duration or template dictionary to the callbacks given
 * by setUpApplyToAllDura, and do nothing until those are set.
 */
#include "SourceHL/Editors/HLTransitionEditVCtrl.h"

#include "SourceHL/Editors/HLDurationControl.h"
#include "SourceHL/Editors/HLEditPaneLayout.h"
#include "SourceHL/Editors/HLUIEditBackView.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/Model/Timeline/HLTransitionInfo.h"
#include "SourceHL/View/HLQuartzPreviewView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

HLTransitionEditVCtrl::HLTransitionEditVCtrl(HLEditorContext context, ItemOf itemOf)
    : HLSlideshowItemPane(new HLUIEditBackView, std::move(context), std::move(itemOf))
{
    m_view->setObjectName(QStringLiteral("HLTransitionEditVCtrl"));
    auto *column = new QVBoxLayout(m_view);
    column->setContentsMargins(2, 10, 0, 0);
    QLabel *title = HLEditPaneLayout::sectionTitle(tr("Transition"));
    column->addWidget(title);

    auto *grid = new QGridLayout;
    // Durations are limited to 0.1 through 10 seconds.
    m_duration = new HLDurationControl(0.1f, 10.0f, m_view);
    m_btnApplyToAllDuration = new QPushButton(tr("Apply to All"));
    grid->addWidget(new QLabel(tr("Duration")), 0, 0);
    grid->addWidget(m_duration->slider(), 0, 1);
    grid->addWidget(m_duration->field(), 0, 2);
    grid->addWidget(m_btnApplyToAllDuration, 0, 3);
    // Kind 2 matches the quartzPoolOf(2) lookups below, so the pop-up lists the names that
    // changeQuartzName and applyToAllInformation resolve.
    m_quartz = new HLTemplatePopUp(2, m_view);
    m_btnApplyToAllInformation = new QPushButton(tr("Apply to All"));
    grid->addWidget(new QLabel(tr("Template")), 1, 0);
    grid->addWidget(m_quartz->ppBtnQuartzNames(), 1, 1, 1, 2);
    grid->addWidget(m_btnApplyToAllInformation, 1, 3);
    grid->addWidget(m_quartz->vQuartzPreview(), 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);

    auto *bottom = new HLUIEditBottomView;
    bottom->setFixedHeight(36);
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(10, 5, 10, 5);
    bar->addStretch(1);
    m_btnDone = new QPushButton(tr("Done"));
    bar->addWidget(m_btnDone);
    column->addWidget(bottom);
    grid->setContentsMargins(12, 0, 12, 0);
    title->setContentsMargins(12, 0, 0, 0);

    // The lambda captures the item pointer, so the write goes to the item that was open when the
    // value changed. Nothing is written while no item is open.
    m_duration->setupValue([this](float seconds) {
        if (m_oItem)
            p_write(HLChange::Timing, [item = m_oItem, seconds] { item->setDTransition(seconds); },
                    [this] { p_refreshDuration(); });
    });
    HLEditPaneLayout::makeSliderDragsGestures(m_view, this);
    m_quartz->setupChoose([this](const QString &name) { changeQuartzName(name); });
    connect(m_btnApplyToAllDuration, &QPushButton::clicked, this, &HLTransitionEditVCtrl::applyToAllDuration);
    connect(m_btnApplyToAllInformation, &QPushButton::clicked, this, &HLTransitionEditVCtrl::applyToAllInformation);
    connect(m_btnDone, &QPushButton::clicked, this, [this] { p_end(); });
    // Filling the controls at the end leaves them disabled, with a duration of 0, until an item is
    // opened.
    p_refreshAll();
}

void HLTransitionEditVCtrl::setUpApplyToAllDura(std::function<void(float)> dura,
                                                std::function<void(const QVariantMap &)> info)
{
    m_blkDura = std::move(dura);
    m_blkInfo = std::move(info);
}

void HLTransitionEditVCtrl::p_itemChanged(bool)
{
    p_refreshAll();
}

void HLTransitionEditVCtrl::applyToAllDuration()
{
    // Every transition gets a positive length or nothing.
    if (m_oItem && m_blkDura && m_oItem->dTransition() > 0)
        m_blkDura(m_oItem->dTransition());
}

void HLTransitionEditVCtrl::changeQuartzName(const QString &name)
{
    if (!m_oItem)
        return;
    // An unlisted name gives no dictionary. The pop-up is then refreshed back to the item's own
    // template, and nothing is written.
    const auto info = HLQuartzPool::quartzPoolOf(2)->infoDicOf(name);
    if (!info) {
        p_refreshTemplate();
        return;
    }
    // The dictionary is copied into the write, so it stays valid after this call returns.
    p_write(HLChange::Style, [item = m_oItem, info = *info] { item->updateTransition(info); },
            [this] { p_refreshTemplate(); });
}

void HLTransitionEditVCtrl::applyToAllInformation()
{
    if (!m_oItem || !m_blkInfo)
        return;
    // No template is chosen while the item's is one the catalogue doesn't list.
    const auto info = HLQuartzPool::quartzPoolOf(2)->infoDicOf(m_quartz->selectedName());
    // An empty dictionary is skipped along with a missing one, so the callback only gets a real
    // template.
    if (info && !info->isEmpty())
        m_blkInfo(*info);
}

void HLTransitionEditVCtrl::p_refreshAll()
{
    p_refreshDuration();
    p_refreshTemplate();
}

void HLTransitionEditVCtrl::p_refreshDuration()
{
    // One flag gates all three duration and apply controls, so they share the editing state.
    const bool editing = bool(m_oItem);
    m_duration->setEnabled(editing);
    m_btnApplyToAllDuration->setEnabled(editing);
    m_btnApplyToAllInformation->setEnabled(editing);
    m_duration->setValue(editing ? m_oItem->dTransition() : 0.0f);
}

void HLTransitionEditVCtrl::p_refreshTemplate()
{
    // An item with no transition info passes an empty name to the pop-up, while the pop-up itself
    // stays enabled.
    const bool known = m_oItem && m_oItem->oTransitionInfo();
    m_quartz->refresh(bool(m_oItem), known ? m_oItem->oTransitionInfo()->strName() : QString());
}
