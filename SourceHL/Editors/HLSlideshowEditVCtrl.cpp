/*
 * Builds and drives the edit pane for one slideshow item: a scrolling column of four fixed-width
 * sections (durations, template, photo frame, slide background) above a bar holding a Done button.
 * p_connect ties each control to a small write, and p_writeItem hands that write to the context's
 * p_write hook as a Timing change, a Style change or both. The refresh that redraws the affected
 * section runs once the write is in. Frame and background writes also mark their edit dirty. The
 * p_refresh functions read only from m_oItem, and with no item they show fixed defaults and
 * disable the editing controls; they must never cause a write, which is why controls listen to
 * user-only signals or have their signals blocked while being set.
 */
#include "SourceHL/Editors/HLSlideshowEditVCtrl.h"

#include "SourceHL/Editors/HLDurationControl.h"
#include "SourceHL/Editors/HLEditPaneLayout.h"
#include "SourceHL/Editors/HLUIEditBackView.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "SourceHL/Model/Timeline/HLBackEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLRenderEditSlideshow.h"
#include "SourceHL/Model/Timeline/HLSlideshowInfo.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"
#include "SourceHL/View/HLDisplayView.h"
#include "SourceHL/View/HLQuartzPreviewView.h"
#include "widgets/HLAlert.h"
#include "widgets/HLColorWell.h"
#include "widgets/HLFilePanel.h"
#include "widgets/HLGradientView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Width of the pane's panel; each section is fixed at 24 less, 296, which leaves room for the
// 12-pixel side margins set in p_build.
constexpr int kPanelWidth = 320;
// Ratio sliders count hundredths.
constexpr float kRatioSteps = 100;

// Slider for a ratio from 0 to maximum, counted in kRatioSteps: a maximum of 2.0 gives the range
// 0..200, and step 70 then stands for 0.7.
QSlider *ratioSlider(float maximum)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, int(maximum * kRatioSteps));
    return slider;
}

// Shows a model ratio on a slider without emitting valueChanged. The frame sliders write the item
// on every valueChanged, so a refresh that let the signal through would write the value it had
// just read back into the item as a new change.
void showRatio(QSlider *slider, float ratio)
{
    const QSignalBlocker quiet(slider);
    // Rounds to the nearest step instead of truncating, so a ratio of 0.7 lands on 70 even if 0.7
    // * 100 comes out a hair below 70.
    slider->setValue(int(std::lround(ratio * kRatioSteps)));
}

// The colour-kind pop-up's entry for a background edit, and what choosing an entry writes.
int colorKindOf(qint64 colorType, qint64 gradientType)
{
    // A colour type of 0 is single fill, entry 0, whatever the gradient type; otherwise gradient
    // type 0 is entry 1 (left to right) and any other value is entry 2 (bottom up). The pop-up's
    // activated handler writes the inverse: entry 0 writes colour 0 and gradient 1, entry 1 writes
    // 1 and 0, and entry 2 writes 1 and 1, each of which maps back to the same entry here.
    if (colorType == 0)
        return 0;
    return gradientType == 0 ? 1 : 2;
}

} // namespace

// The base class keeps the new back view as m_view; the widgets are built on it, wired, then
// filled in that order. With no item open yet, p_refreshAll shows the defaults and leaves the
// duration, frame and background controls disabled.
HLSlideshowEditVCtrl::HLSlideshowEditVCtrl(HLEditorContext context, ItemOf itemOf)
    : HLSlideshowItemPane(new HLUIEditBackView, std::move(context), std::move(itemOf))
{
    // The object name lets the owner's tests and pictures find this pane's back.
    m_view->setObjectName(QStringLiteral("HLSlideshowEditVCtrl"));
    p_build();
    p_connect();
    p_refreshAll();
}

// Stores the owner's apply-to-all callbacks; until they are set, both apply functions check the
// block first and do nothing.
void HLSlideshowEditVCtrl::setUpApplyToAllDis(ApplyBlock dis, ApplyBlock ani)
{
    m_blkDis = std::move(dis);
    m_blkAni = std::move(ani);
}

// The base class calls this whenever m_oItem changes. opened is true only when an item came in,
// and only then is the scroll area brought back to its top, so a newly opened item starts at the
// Duration section.
void HLSlideshowEditVCtrl::p_itemChanged(bool opened)
{
    p_refreshAll();
    if (opened)
        m_layout->sclEdit()->ensureVisible(0, 0, 0, 0);
}

// Building ---------------------------------------------------------------------------------

void HLSlideshowEditVCtrl::p_build()
{
    // The scrolling edit area takes all spare height (stretch 1), and the 36-pixel bottom bar
    // stays below it.
    auto *column = new QVBoxLayout(m_view);
    column->setContentsMargins(2, 0, 0, 0);
    column->setSpacing(0);
    m_layout = new HLEditPaneLayout(m_view);
    column->addWidget(m_layout->sclEdit(), 1);
    auto *bottom = new HLUIEditBottomView;
    bottom->setFixedHeight(36);
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(10, 5, 10, 5);
    // The stretch before the button pushes Done to the right end of the bar.
    bar->addStretch(1);
    m_btnDone = new QPushButton(tr("Done"));
    bar->addWidget(m_btnDone);
    column->addWidget(bottom);

    QWidget *base = m_layout->vBase();
    auto *sections = new QVBoxLayout(base);
    // SetFixedSize keeps the base at the sections' size hint, so the base grows or shrinks as
    // panels inside them are shown or hidden.
    sections->setSizeConstraint(QLayout::SetFixedSize);
    sections->setContentsMargins(12, 10, 12, 12);
    sections->setSpacing(6);
    // Sections are built and added in display order: Duration, Template, Photo Frame, Slide
    // Background.
    for (QWidget *section : {p_buildDuration(), p_buildTemplate(), p_buildPhotoFrame(), p_buildSlideBack()}) {
        section->setFixedWidth(kPanelWidth - 24);
        sections->addWidget(section);
    }
    // Runs last, once every slider of the four sections is already under m_view.
    HLEditPaneLayout::makeSliderDragsGestures(m_view, this);
}

// A four-column grid: for each duration a label, slider, typed field and Apply to All button, then
// a Total row whose label spans the last three columns. Column 1 takes the spare width, so the
// sliders grow.
QWidget *HLSlideshowEditVCtrl::p_buildDuration()
{
    auto *section = new QWidget;
    auto *grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 6);
    grid->addWidget(HLEditPaneLayout::sectionTitle(tr("Duration")), 0, 0, 1, 4);
    m_durationDisplay = new HLDurationControl(0.5f, 30.0f, section);
    m_durationAnimate = new HLDurationControl(0.1f, 10.0f, section);
    m_btnApplyToAllDis = new QPushButton(tr("Apply to All"));
    m_btnApplyToAllAni = new QPushButton(tr("Apply to All"));
    grid->addWidget(new QLabel(tr("Photo")), 1, 0);
    grid->addWidget(m_durationDisplay->slider(), 1, 1);
    grid->addWidget(m_durationDisplay->field(), 1, 2);
    grid->addWidget(m_btnApplyToAllDis, 1, 3);
    grid->addWidget(new QLabel(tr("Animation")), 2, 0);
    grid->addWidget(m_durationAnimate->slider(), 2, 1);
    grid->addWidget(m_durationAnimate->field(), 2, 2);
    grid->addWidget(m_btnApplyToAllAni, 2, 3);
    grid->addWidget(new QLabel(tr("Total")), 3, 0);
    // Shows display plus animate; only p_refreshDuration writes it.
    m_lblDurationAll = new QLabel;
    m_lblDurationAll->setObjectName(QStringLiteral("lblDurationAll"));
    grid->addWidget(m_lblDurationAll, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    return section;
}

// Two columns: the template names pop-up at the top left and its preview tile beside it.
QWidget *HLSlideshowEditVCtrl::p_buildTemplate()
{
    auto *section = new QWidget;
    auto *grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 6);
    grid->addWidget(HLEditPaneLayout::sectionTitle(tr("Template")), 0, 0, 1, 2);
    // Template kind 0 is the same pool that changeQuartzName looks names up in.
    m_quartz = new HLTemplatePopUp(0, section);
    grid->addWidget(m_quartz->ppBtnQuartzNames(), 1, 0, Qt::AlignTop);
    grid->addWidget(m_quartz->vQuartzPreview(), 1, 1);
    grid->setColumnStretch(0, 1);
    return section;
}

// Two rows, the photo border and the photo background, each with a checkbox, a colour well and a
// ratio slider. The border ratio runs from 0 to 2.0 and the background ratio from 0 to 1.0, both
// in hundredths.
QWidget *HLSlideshowEditVCtrl::p_buildPhotoFrame()
{
    auto *section = new QWidget;
    auto *grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 6);
    grid->addWidget(HLEditPaneLayout::sectionTitle(tr("Photo Frame")), 0, 0, 1, 3);
    m_btnPhotoBorder = new QCheckBox(tr("Border"));
    m_clwlPhotoBorder = new HLColorWell;
    m_sldPhotoBorder = ratioSlider(2.0f);
    m_btnPhotoBack = new QCheckBox(tr("Background"));
    m_clwlPhotoBack = new HLColorWell;
    m_sldPhotoBack = ratioSlider(1.0f);
    grid->addWidget(m_btnPhotoBorder, 1, 0);
    grid->addWidget(m_clwlPhotoBorder, 1, 1);
    grid->addWidget(m_sldPhotoBorder, 1, 2);
    grid->addWidget(m_btnPhotoBack, 2, 0);
    grid->addWidget(m_clwlPhotoBack, 2, 1);
    grid->addWidget(m_sldPhotoBack, 2, 2);
    grid->setColumnStretch(2, 1);
    return section;
}

// A header row with the on/off box and the Color/Image pair, then two panels of which
// p_refreshSlideBack shows only the one matching the back type. The colour panel holds the kind
// pop-up, the single or gradient wells and a swatch; the image panel holds Choose, Clear and a
// preview.
QWidget *HLSlideshowEditVCtrl::p_buildSlideBack()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(HLEditPaneLayout::sectionTitle(tr("Slide Background")));
    auto *kinds = new QHBoxLayout;
    m_btnSlideBack = new QCheckBox(tr("Background"));
    m_btnSlideBackColor = new QRadioButton(tr("Color"));
    m_btnSlideBackImage = new QRadioButton(tr("Image"));
    // The pair is set from the model; neither excludes the other by itself.
    m_btnSlideBackColor->setAutoExclusive(false);
    m_btnSlideBackImage->setAutoExclusive(false);
    kinds->addWidget(m_btnSlideBack);
    kinds->addStretch(1);
    kinds->addWidget(m_btnSlideBackColor);
    kinds->addWidget(m_btnSlideBackImage);
    column->addLayout(kinds);

    m_vSlideBackColorBack = new QWidget;
    auto *color = new QGridLayout(m_vSlideBackColorBack);
    color->setContentsMargins(0, 0, 0, 0);
    m_ppBtnSlideBackColor = new QComboBox;
    // Entry order is fixed by colorKindOf: 0 is single fill, 1 is left to right and 2 is bottom
    // up.
    m_ppBtnSlideBackColor->addItems(
        {QStringLiteral("Single Color Fill"), QStringLiteral("Gradient(Left -> Right)"), QStringLiteral("Gradient(Bottom -> Up)")});
    m_vSlideBackColorDisplay = new HLGradientView;
    m_vSlideBackColorDisplay->setFixedSize(120, 90);
    m_vSlideBackColorSingleBack = new QWidget;
    auto *single = new QHBoxLayout(m_vSlideBackColorSingleBack);
    single->setContentsMargins(0, 0, 0, 0);
    m_clwlSlideBackColorSingle = new HLColorWell;
    single->addWidget(new QLabel(tr("Color")));
    single->addWidget(m_clwlSlideBackColorSingle);
    single->addStretch(1);
    m_vSlideBackColorGrandientBack = new QWidget;
    auto *gradient = new QHBoxLayout(m_vSlideBackColorGrandientBack);
    gradient->setContentsMargins(0, 0, 0, 0);
    m_clwlSlideBackColorGradientA = new HLColorWell;
    m_clwlSlideBackColorGradientB = new HLColorWell;
    gradient->addWidget(new QLabel(tr("From")));
    gradient->addWidget(m_clwlSlideBackColorGradientA);
    gradient->addWidget(new QLabel(tr("To")));
    gradient->addWidget(m_clwlSlideBackColorGradientB);
    gradient->addStretch(1);
    auto *wells = new QVBoxLayout;
    wells->addWidget(m_ppBtnSlideBackColor);
    wells->addWidget(m_vSlideBackColorSingleBack);
    wells->addWidget(m_vSlideBackColorGrandientBack);
    wells->addStretch(1);
    color->addLayout(wells, 0, 0);
    color->addWidget(m_vSlideBackColorDisplay, 0, 1);
    color->setColumnStretch(0, 1);
    column->addWidget(m_vSlideBackColorBack);

    m_vSlideBackImageBack = new QWidget;
    auto *image = new QGridLayout(m_vSlideBackImageBack);
    image->setContentsMargins(0, 0, 0, 0);
    m_btnSlideBackImageChoose = new QPushButton(tr("Choose…"));
    m_btnSlideBackImageClear = new QPushButton(tr("Clear"));
    m_vSlideBackImageDisplay = new HLDisplayView;
    m_vSlideBackImageDisplay->setFixedSize(120, 90);
    m_vSlideBackImageDisplay->setClBack(QColor(Qt::black));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnSlideBackImageChoose);
    buttons->addWidget(m_btnSlideBackImageClear);
    buttons->addStretch(1);
    image->addLayout(buttons, 0, 0);
    image->addWidget(m_vSlideBackImageDisplay, 0, 1);
    image->setColumnStretch(0, 1);
    column->addWidget(m_vSlideBackImageBack);
    return section;
}

// Controls reach the model only through p_writeItem and its two wrappers. The checkboxes, radios
// and pop-up listen to clicked or activated, which fire only on user action, so the refresh
// functions can set them freely; showRatio keeps the frame sliders' valueChanged quiet during a
// refresh.
void HLSlideshowEditVCtrl::p_connect()
{
    // Duration edits are Timing changes and redraw only the Duration section, which also updates
    // the total.
    m_durationDisplay->setupValue([this](float seconds) {
        p_writeItem(HLChange::Timing, [seconds](HLSlideshowItem &item) { item.setDSlideshowDisplay(seconds); },
                    &HLSlideshowEditVCtrl::p_refreshDuration);
    });
    m_durationAnimate->setupValue([this](float seconds) {
        p_writeItem(HLChange::Timing, [seconds](HLSlideshowItem &item) { item.setDSlideshowAnimate(seconds); },
                    &HLSlideshowEditVCtrl::p_refreshDuration);
    });
    connect(m_btnApplyToAllDis, &QPushButton::clicked, this, &HLSlideshowEditVCtrl::applyToAllDurationDisplay);
    connect(m_btnApplyToAllAni, &QPushButton::clicked, this, &HLSlideshowEditVCtrl::applyToAllDurationAnimate);
    // A template picked in the pop-up goes through changeQuartzName, which checks the name against
    // the catalogue before writing.
    m_quartz->setupChoose([this](const QString &name) { changeQuartzName(name); });

    // clicked rather than toggled: setChecked in p_refreshPhotoFrame emits toggled but not
    // clicked, so a refresh never writes back.
    connect(m_btnPhotoBorder, &QCheckBox::clicked, this, [this](bool on) {
        p_writeFrame([on](HLSlideshowItem &item) { item.oRenderEdit()->setBImageBorder(on); });
    });
    connect(m_clwlPhotoBorder, &HLColorWell::colorChosen, this, [this] {
        const QColor color = m_clwlPhotoBorder->color();
        p_writeFrame([color](HLSlideshowItem &item) { item.oRenderEdit()->setClBorderColor(color); });
    });
    // Slider steps turn back into the ratio, so step 150 on the border slider writes 1.5.
    connect(m_sldPhotoBorder, &QSlider::valueChanged, this, [this](int steps) {
        p_writeFrame([steps](HLSlideshowItem &item) { item.oRenderEdit()->setDBorderRatio(float(steps) / kRatioSteps); });
    });
    connect(m_btnPhotoBack, &QCheckBox::clicked, this, [this](bool on) {
        p_writeFrame([on](HLSlideshowItem &item) { item.oRenderEdit()->setBImageBackground(on); });
    });
    connect(m_clwlPhotoBack, &HLColorWell::colorChosen, this, [this] {
        const QColor color = m_clwlPhotoBack->color();
        p_writeFrame([color](HLSlideshowItem &item) { item.oRenderEdit()->setClBackgroundColor(color); });
    });
    connect(m_sldPhotoBack, &QSlider::valueChanged, this, [this](int steps) {
        p_writeFrame(
            [steps](HLSlideshowItem &item) { item.oRenderEdit()->setDBackgroundRatio(float(steps) / kRatioSteps); });
    });

    connect(m_btnSlideBack, &QCheckBox::clicked, this, [this](bool on) {
        p_writeBack([on](HLSlideshowItem &item) { item.oBackEdit()->setBBackground(on); });
    });
    // With auto-exclusion off, clicking a radio that is already checked unchecks it. The write
    // still sets type 0, and the refresh that follows checks the pair again from the model.
    connect(m_btnSlideBackColor, &QRadioButton::clicked, this, [this] {
        p_writeBack([](HLSlideshowItem &item) { item.oBackEdit()->setEnBackType(0); });
    });
    connect(m_btnSlideBackImage, &QRadioButton::clicked, this, [this] {
        p_writeBack([](HLSlideshowItem &item) { item.oBackEdit()->setEnBackType(1); });
    });
    // activated fires only when the user picks an entry, not when p_refreshSlideBack sets the
    // current index.
    connect(m_ppBtnSlideBackColor, &QComboBox::activated, this, [this](int index) {
        p_writeBack([index](HLSlideshowItem &item) {
            item.oBackEdit()->setEnColorType(index != 0);
            item.oBackEdit()->setEnGradientType(index != 1);
        });
    });
    // Connects one background well to the HLBackEditSlideshow setter passed as a member pointer.
    // The inner lambda captures well and set by value, so it outlives this helper call.
    const auto well = [this](HLColorWell *well, void (HLBackEditSlideshow::*set)(const QColor &)) {
        connect(well, &HLColorWell::colorChosen, this, [this, well, set] {
            const QColor color = well->color();
            p_writeBack([color, set](HLSlideshowItem &item) { (item.oBackEdit().get()->*set)(color); });
        });
    };
    well(m_clwlSlideBackColorSingle, &HLBackEditSlideshow::setClBackSingle);
    well(m_clwlSlideBackColorGradientA, &HLBackEditSlideshow::setClBackGradientStart);
    well(m_clwlSlideBackColorGradientB, &HLBackEditSlideshow::setClBackGradientEnd);
    // Clearing stores a null picture in the background edit.
    connect(m_btnSlideBackImageClear, &QPushButton::clicked, this, [this] {
        p_writeBack([](HLSlideshowItem &item) { item.oBackEdit()->setOBack(nullptr); });
    });
    connect(m_btnSlideBackImageChoose, &QPushButton::clicked, this, &HLSlideshowEditVCtrl::p_chooseBackImageFromPanel);
    // Done goes through the base's p_end, which calls the context's end hook when there is one.
    connect(m_btnDone, &QPushButton::clicked, this, [this] { p_end(); });
}

// Writing ----------------------------------------------------------------------------------

void HLSlideshowEditVCtrl::p_writeItem(HLChange::Kinds kinds, std::function<void(HLSlideshowItem &item)> write,
                                       void (HLSlideshowEditVCtrl::*refresh)())
{
    // With no item open, the write is dropped and no refresh runs.
    if (!m_oItem)
        return;
    // The write captures its own shared pointer to the item, so it edits the item that was open
    // when the change was made and keeps that item alive until the write has run. The refresh is a
    // member pointer called on this once p_write has applied the change.
    p_write(kinds, [item = m_oItem, write = std::move(write)] { write(*item); }, [this, refresh] { (this->*refresh)(); });
}

void HLSlideshowEditVCtrl::p_writeFrame(std::function<void(HLSlideshowItem &item)> write)
{
    // Frame writes are Style changes. After the caller's write, the render edit is marked dirty,
    // and then only the Photo Frame section is redrawn.
    p_writeItem(HLChange::Style,
                [write = std::move(write)](HLSlideshowItem &item) {
                    write(item);
                    item.oRenderEdit()->makeDirty();
                },
                &HLSlideshowEditVCtrl::p_refreshPhotoFrame);
}

void HLSlideshowEditVCtrl::p_writeBack(std::function<void(HLSlideshowItem &item)> write)
{
    // Background writes are Style changes. After the caller's write, the background edit is marked
    // dirty, and then only the Slide Background section is redrawn.
    p_writeItem(HLChange::Style,
                [write = std::move(write)](HLSlideshowItem &item) {
                    write(item);
                    item.oBackEdit()->makeDirty();
                },
                &HLSlideshowEditVCtrl::p_refreshSlideBack);
}

// Hands the open item's display length to the owner's apply-to-all block. Nothing happens when no
// item is open, when no block is set, or when the length is 0 or less.
void HLSlideshowEditVCtrl::applyToAllDurationDisplay()
{
    // Every item gets a positive length or nothing.
    if (m_oItem && m_blkDis && m_oItem->dSlideshowDisplay() > 0)
        m_blkDis(m_oItem->dSlideshowDisplay());
}

// Follows the same rule for the animate length. p_refreshDuration also disables this button for
// special items.
void HLSlideshowEditVCtrl::applyToAllDurationAnimate()
{
    if (m_oItem && m_blkAni && m_oItem->dSlideshowAnimate() > 0)
        m_blkAni(m_oItem->dSlideshowAnimate());
}

// Looks the name up in template pool 0. When the name is found, the item takes that template's
// info in a change flagged as both Timing and Style, and p_refreshAll redraws every section,
// durations included.
void HLSlideshowEditVCtrl::changeQuartzName(const QString &name)
{
    const auto info = HLQuartzPool::quartzPoolOf(0)->infoDicOf(name);
    // A name the catalogue doesn't know leaves the template as it was.
    if (!info) {
        // Refreshing puts the pop-up back on the item's current template name.
        p_refreshAll();
        return;
    }
    p_writeItem(HLChange::Timing | HLChange::Style,
                [info = *info](HLSlideshowItem &item) {
                    item.updateSlideshow(info);
                    item.oRenderEdit()->makeDirty();
                },
                &HLSlideshowEditVCtrl::p_refreshAll);
}

// Asks for one existing file. Cancelling or an empty selection changes nothing; otherwise the
// first selected path goes through p_chooseBackImage.
void HLSlideshowEditVCtrl::p_chooseBackImageFromPanel()
{
    HLFilePanel panel(m_view->window(), HLFilePanel::Open);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setLabelText(QFileDialog::Accept, tr("Select"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    p_chooseBackImage(panel.selectedFiles().first());
}

// Checks, in order, that an item is open and that the path is a picture, then imports the file
// into the temporary image pool. Any failure shows p_tellWhy and leaves the background as it was.
void HLSlideshowEditVCtrl::p_chooseBackImage(const QString &path)
{
    if (!m_oItem)
        return;
    if (!HLResourceItem::isKindOfImage(path)) {
        p_tellWhy(path, tr("It is not a picture file."));
        return;
    }
    QString reason;
    // Factory the pool uses to make the HLResourceItem; it forwards the pool's arguments unchanged
    // to HLResourceItem::itemOf.
    const auto setup = [](HLResourceType kind, const QString &resourceID, const QString &hashID, const QString &placed,
                          QString *why) { return HLResourceItem::itemOf(kind, resourceID, hashID, placed, why); };
    const auto back = HLResourcePool::resourcePoolOfSource(HLResourceSourceTemp, HLResourceTypeImage)
                          ->addResourceFrom(path, setup, &reason);
    // A null result means the import failed, and reason holds whatever the pool wrote into it.
    if (!back) {
        p_tellWhy(path, reason);
        return;
    }
    // The new resource replaces any earlier picture. The write captures the resource pointer, so
    // the picture stays alive until it is stored.
    p_writeBack([back](HLSlideshowItem &item) { item.oBackEdit()->setOBack(back); });
}

// A warning alert, modal to the pane's window only. Its main text names the file by file name
// alone, without folders, and the reason becomes the informative text.
void HLSlideshowEditVCtrl::p_tellWhy(const QString &path, const QString &reason)
{
    HLAlert alert(QMessageBox::Warning, QString(),
                  tr("“%1” cannot be used as the slide background.").arg(QFileInfo(path).fileName()), QMessageBox::Ok,
                  m_view->window());
    alert.setInformation(reason);
    alert.setWindowModality(Qt::WindowModal);
    alert.exec();
}

// Refreshing -------------------------------------------------------------------------------

void HLSlideshowEditVCtrl::p_refreshAll()
{
    // Refreshes each section in display order; none of these refreshes writes the item.
    p_refreshDuration();
    p_refreshTemplate();
    p_refreshPhotoFrame();
    p_refreshSlideBack();
}

// With no item, both durations show 0, the total shows 0.0 and the controls are disabled. Special
// items keep the photo duration editable but lock the animation duration and its Apply to All
// button.
void HLSlideshowEditVCtrl::p_refreshDuration()
{
    const bool editing = bool(m_oItem);
    const bool plain = editing && !m_oItem->isSpecial();
    const float display = editing ? m_oItem->dSlideshowDisplay() : 0.0f;
    const float animate = editing ? m_oItem->dSlideshowAnimate() : 0.0f;
    m_durationDisplay->setEnabled(editing);
    m_btnApplyToAllDis->setEnabled(editing);
    m_durationAnimate->setEnabled(plain);
    m_btnApplyToAllAni->setEnabled(plain);
    // One decimal place: a display of 3.0 with an animate of 1.5 shows 4.5.
    m_lblDurationAll->setText(QString::asprintf("%.1f", double(display + animate)));
    m_durationDisplay->setValue(display);
    m_durationAnimate->setValue(animate);
}

void HLSlideshowEditVCtrl::p_refreshTemplate()
{
    // The template name is shown only when the item has slideshow info. An open item without that
    // info passes an empty name, while the first argument still says an item is open.
    const bool editing = m_oItem && m_oItem->oSlideshowInfo();
    m_quartz->refresh(bool(m_oItem), editing ? m_oItem->oSlideshowInfo()->strName() : QString());
}

// The checkboxes follow whether an item is open, and each colour well and slider is enabled only
// while its own checkbox is on. Without an item the defaults are a white border at ratio 0.7 and a
// black background at ratio 1.0.
void HLSlideshowEditVCtrl::p_refreshPhotoFrame()
{
    const bool editing = bool(m_oItem);
    const HLRenderEditSlideshow *edit = editing ? m_oItem->oRenderEdit().get() : nullptr;
    const bool border = edit && edit->bImageBorder();
    const bool back = edit && edit->bImageBackground();
    m_btnPhotoBorder->setEnabled(editing);
    m_btnPhotoBorder->setChecked(border);
    m_clwlPhotoBorder->setEnabled(border);
    m_clwlPhotoBorder->setColor(edit ? edit->clBorderColor() : QColor(Qt::white));
    m_sldPhotoBorder->setEnabled(border);
    // showRatio keeps the shown ratio from being written back.
    showRatio(m_sldPhotoBorder, edit ? edit->dBorderRatio() : 0.7f);
    m_btnPhotoBack->setEnabled(editing);
    m_btnPhotoBack->setChecked(back);
    m_clwlPhotoBack->setEnabled(back);
    m_clwlPhotoBack->setColor(edit ? edit->clBackgroundColor() : QColor(Qt::black));
    m_sldPhotoBack->setEnabled(back);
    showRatio(m_sldPhotoBack, edit ? edit->dBackgroundRatio() : 1.0f);
}

void HLSlideshowEditVCtrl::p_refreshSlideBack()
{
    // With no background edit, every control is disabled and the colour panel shows with the
    // single-fill entry and black, green and blue wells.
    const HLBackEditSlideshow *edit = m_oItem ? m_oItem->oBackEdit().get() : nullptr;
    const bool on = edit && edit->bBackground();
    m_btnSlideBack->setEnabled(bool(edit));
    // Everything beyond the on/off box needs the background to be on.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_btnSlideBackColor, m_btnSlideBackImage, m_ppBtnSlideBackColor, m_clwlSlideBackColorSingle,
             m_clwlSlideBackColorGradientA, m_clwlSlideBackColorGradientB, m_btnSlideBackImageChoose,
             m_btnSlideBackImageClear})
        control->setEnabled(on);
    m_btnSlideBack->setChecked(on);
    // Back type 0 is colour and any other value is image; only the matching panel is shown.
    const bool isColor = !edit || edit->enBackType() == 0;
    m_btnSlideBackColor->setChecked(isColor);
    m_btnSlideBackImage->setChecked(!isColor);
    m_vSlideBackColorBack->setHidden(!isColor);
    m_vSlideBackImageBack->setHidden(isColor);

    const qint64 colorType = edit ? edit->enColorType() : 0;
    // The default gradient type of 1, together with colour type 0, makes colorKindOf pick entry 0.
    const qint64 gradientType = edit ? edit->enGradientType() : 1;
    const bool isSingle = colorType == 0;
    m_ppBtnSlideBackColor->setCurrentIndex(colorKindOf(colorType, gradientType));
    m_vSlideBackColorSingleBack->setHidden(!isSingle);
    m_vSlideBackColorGrandientBack->setHidden(isSingle);
    const QColor single = edit ? edit->clBackSingle() : QColor(Qt::black);
    const QColor start = edit ? edit->clBackGradientStart() : QColor(Qt::green);
    const QColor end = edit ? edit->clBackGradientEnd() : QColor(Qt::blue);
    m_clwlSlideBackColorSingle->setColor(single);
    m_clwlSlideBackColorGradientA->setColor(start);
    m_clwlSlideBackColorGradientB->setColor(end);
    // A single fill gives both gradient ends the same colour, so the swatch looks flat; a gradient
    // uses the start and end wells.
    m_vSlideBackColorDisplay->setClColorLB(isSingle ? single : start);
    m_vSlideBackColorDisplay->setClColorRU(isSingle ? single : end);
    // Gradient type 0 draws the swatch as type 0, and any other gradient type draws it as type 1.
    m_vSlideBackColorDisplay->setEnType(gradientType != 0 ? 1 : 0);
    m_vSlideBackColorDisplay->update();
    // With no background edit, the preview is given an empty image.
    m_vSlideBackImageDisplay->update(edit ? edit->previewImage() : QImage());
}
