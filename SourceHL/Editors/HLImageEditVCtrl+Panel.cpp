/*
 * Builds the image edit pane's widgets once. p_makePanel lays out the scrolling panel section by
 * section (crop, rotate, effect, sound, trim) above a strip holding Done, and p_makeDisplay builds
 * the preview display: the picture, the crop overlay over it and the play strip. Each control is
 * wired to a pane method: sliders through valueChanged, typed values through HLTypedNumberField,
 * and slider or crop drags become gestures, whose writes make one edit. p_makeTrim places
 * m_vCtrlTrimline's view, so the trimline has to exist before p_makePanel runs.
 */
#include "SourceHL/Editors/HLImageEditVCtrl.h"

#include "SourceHL/Editors/HLCropBackView.h"
#include "SourceHL/Editors/HLCropView.h"
#include "SourceHL/Editors/HLEditPaneLayout.h"
#include "SourceHL/Editors/HLTrimlineVCtrl.h"
#include "SourceHL/Editors/HLTypedNumberField.h"
#include "SourceHL/Editors/HLUIEditBackView.h"
#include "SourceHL/Model/Timeline/HLRenderEditTrim.h"
#include "SourceHL/Model/Timeline/HLRenderItem.h"
#include "SourceHL/Common/HLInformationTitle.h"
#include "SourceHL/View/HLDisplayView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

// The pane's controls and its display, made once.

namespace {

// With the column's 12-point side margins, 296 points are left for the rows.
constexpr int kPanelWidth = 320;
constexpr int kValueWidth = 52; // a value field: "1.0" or "100%"
constexpr int kTrimlineHeight = 40;
// 3.0 is 300%, the top of the typed volume field's range.
constexpr float kVolumeMaximum = 3.0f;

QToolButton *buttonOf(const QString &title, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

void HLImageEditVCtrl::p_makePanel()
{
    m_view = new HLUIEditBackView;
    m_ownView = m_view;
    m_view->setObjectName(QStringLiteral("HLImageEditVCtrl"));
    m_layout = new HLEditPaneLayout(m_view);
    auto *outer = new QVBoxLayout(m_view);
    outer->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the scroll view all spare height; the bottom strip keeps its own.
    outer->addWidget(m_layout->sclEdit(), 1);
    auto *bottom = new HLUIEditBottomView(m_view);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(8, 4, 8, 4);
    bottomRow->addStretch(1);
    btnDone = buttonOf(tr("Done"), bottom);
    bottomRow->addWidget(btnDone);
    outer->addWidget(bottom);
    connect(btnDone, &QToolButton::clicked, this, &HLImageEditVCtrl::done);

    QWidget *base = m_layout->vBase();
    auto *column = new QVBoxLayout(base);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(6);
    p_makeCrop(base, column);
    p_makeRotate(base, column);
    // Elements of a braced list are evaluated left to right, so the effect section is placed
    // before the sound section; both grids exist before their first columns are aligned.
    HLEditPaneLayout::alignLabelColumns({p_makeEffect(base, column), p_makeSound(base, column)});
    p_makeTrim(base, column);
    column->addStretch(1);

    base->setFixedWidth(kPanelWidth);
    // The height is taken once here from the column's hint; after vVideo or vTrim is shown or
    // hidden, the panel has to be refitted.
    base->setFixedHeight(column->sizeHint().height());
    m_layout->updateFrames();
    // Runs last because findChildren finds only the sliders made by then.
    HLEditPaneLayout::makeSliderDragsGestures(m_view, this);
}

void HLImageEditVCtrl::p_makeCrop(QWidget *base, QVBoxLayout *column)
{
    column->addWidget(HLEditPaneLayout::sectionTitle(tr("Crop"), base));
    auto *crop = new QGridLayout;
    edtCropW = new QLineEdit(base);
    edtCropH = new QLineEdit(base);
    btnCropReset = buttonOf(tr("Reset"), base);
    crop->addWidget(new QLabel(tr("Width"), base), 0, 0);
    crop->addWidget(edtCropW, 0, 1);
    crop->addWidget(new QLabel(tr("Height"), base), 0, 2);
    crop->addWidget(edtCropH, 0, 3);
    crop->addWidget(btnCropReset, 1, 3, Qt::AlignRight);
    column->addLayout(crop);
    m_fieldCropW = new HLTypedNumberField(edtCropW, 0, {true, 0, 0});
    m_fieldCropH = new HLTypedNumberField(edtCropH, 0, {true, 0, 0});
    // The width field passes true to p_typedCrop and the height field false.
    m_fieldCropW->setupValue([this](float v) { p_typedCrop(true, v); });
    m_fieldCropH->setupValue([this](float v) { p_typedCrop(false, v); });
    connect(btnCropReset, &QToolButton::clicked, this, &HLImageEditVCtrl::resetCrop);
}

void HLImageEditVCtrl::p_makeRotate(QWidget *base, QVBoxLayout *column)
{
    column->addWidget(HLEditPaneLayout::sectionTitle(tr("Rotate"), base));
    auto *rotate = new QHBoxLayout;
    btnRotateL = buttonOf(tr("Left"), base);
    btnRotateR = buttonOf(tr("Right"), base);
    btnRotateH = buttonOf(tr("Flip H"), base);
    btnRotateV = buttonOf(tr("Flip V"), base);
    btnRotateReset = buttonOf(tr("Reset"), base);
    for (QToolButton *button : {btnRotateL, btnRotateR, btnRotateH, btnRotateV, btnRotateReset})
        rotate->addWidget(button);
    column->addLayout(rotate);
    connect(btnRotateL, &QToolButton::clicked, this, &HLImageEditVCtrl::rotateL);
    connect(btnRotateR, &QToolButton::clicked, this, &HLImageEditVCtrl::rotateR);
    connect(btnRotateH, &QToolButton::clicked, this, &HLImageEditVCtrl::rotateH);
    connect(btnRotateV, &QToolButton::clicked, this, &HLImageEditVCtrl::rotateV);
    connect(btnRotateReset, &QToolButton::clicked, this, &HLImageEditVCtrl::resetRotate);
}

QGridLayout *HLImageEditVCtrl::p_makeEffect(QWidget *base, QVBoxLayout *column)
{
    column->addWidget(HLEditPaneLayout::sectionTitle(tr("Effect"), base));
    auto *effects = new QGridLayout;
    const QString names[EffectCount] = {tr("Saturation"), tr("Brightness"), tr("Contrast"), tr("Hue"),
                                        tr("Sharpness")};
    for (int i = 0; i < EffectCount; ++i) {
        auto *slider = new QSlider(Qt::Horizontal, base);
        // Dividing by kEffectSteps maps the slider onto 0 to 2.0, the typed field's range; if
        // kEffectSteps were 100, position 150 would give 1.5.
        slider->setRange(0, 2 * kEffectSteps);
        auto *field = new QLineEdit(base);
        field->setFixedWidth(kValueWidth);
        effects->addWidget(new QLabel(names[i], base), i, 0);
        effects->addWidget(slider, i, 1);
        effects->addWidget(field, i, 2);
        sldEffect[i] = slider;
        edtEffect[i] = field;
        // which is copied into each lambda, so every slider and field keeps its own effect after
        // the loop ends.
        const auto which = Effect(i);
        connect(slider, &QSlider::valueChanged, this,
                [this, which](int value) { effect(which, float(value) / kEffectSteps); });
        m_fieldEffect[i] = new HLTypedNumberField(field, 1, {true, 0, 2.0f});
        m_fieldEffect[i]->setupValue([this, which](float v) { effect(which, v); });
    }
    btnEffectReset = buttonOf(tr("Reset"), base);
    effects->addWidget(btnEffectReset, EffectCount, 2, Qt::AlignRight);
    column->addLayout(effects);
    connect(btnEffectReset, &QToolButton::clicked, this, &HLImageEditVCtrl::resetEffect);
    return effects;
}

QGridLayout *HLImageEditVCtrl::p_makeSound(QWidget *base, QVBoxLayout *column)
{
    vVideo = new QWidget(base);
    auto *sound = new QGridLayout(vVideo);
    sound->setContentsMargins(0, 0, 0, 0);
    sound->addWidget(HLEditPaneLayout::sectionTitle(tr("Sound"), vVideo), 0, 0, 1, 3);
    sldVideoVolume = new QSlider(Qt::Horizontal, vVideo);
    sldVideoVolume->setRange(0, int(kVolumeMaximum * kVolumeSteps));
    edtVideoVolume = new QLineEdit(vVideo);
    edtVideoVolume->setFixedWidth(kValueWidth);
    btnVideoSolo = new QCheckBox(tr("Solo"), vVideo);
    btnTrimReset = buttonOf(tr("Reset"), vVideo);
    sound->addWidget(new QLabel(tr("Volume"), vVideo), 1, 0);
    sound->addWidget(sldVideoVolume, 1, 1);
    sound->addWidget(edtVideoVolume, 1, 2);
    sound->addWidget(btnVideoSolo, 2, 1);
    sound->addWidget(btnTrimReset, 2, 2, Qt::AlignRight);
    column->addWidget(vVideo);
    connect(sldVideoVolume, &QSlider::valueChanged, this,
            [this](int value) { videoVolume(float(value) / kVolumeSteps); });
    m_fieldVolume = new HLTypedNumberField(edtVideoVolume, 0, {true, 0, 300}, QStringLiteral("%"));
    // The field gives a percentage: 150 sets the slider to 1.5 × kVolumeSteps and then calls
    // videoVolume with 1.5.
    m_fieldVolume->setupValue([this](float percent) {
        // With no item open, a typed value changes nothing.
        if (!m_oItem)
            return;
        {
            // The blocker stops valueChanged from calling videoVolume a second time, with the
            // rounded slider value.
            const QSignalBlocker blocker(sldVideoVolume);
            sldVideoVolume->setValue(qRound(percent / 100 * kVolumeSteps));
        }
        videoVolume(percent / 100);
    });
    connect(btnVideoSolo, &QCheckBox::clicked, this, &HLImageEditVCtrl::vodeoPlaySolo);
    connect(btnTrimReset, &QToolButton::clicked, this, &HLImageEditVCtrl::resetVideo);
    return sound;
}

void HLImageEditVCtrl::p_makeTrim(QWidget *base, QVBoxLayout *column)
{
    vTrim = new QWidget(base);
    auto *trim = new QGridLayout(vTrim);
    trim->setContentsMargins(0, 0, 0, 0);
    trim->addWidget(HLEditPaneLayout::sectionTitle(tr("Trim"), vTrim), 0, 0, 1, 2);
    vTrimBack = new QWidget(vTrim);
    vTrimBack->setFixedHeight(kTrimlineHeight);
    auto *trimBack = new QVBoxLayout(vTrimBack);
    trimBack->setContentsMargins(0, 0, 0, 0);
    // The trimline's view moves into vTrimBack, whose height is fixed at 40.
    trimBack->addWidget(m_vCtrlTrimline->view());
    trim->addWidget(vTrimBack, 1, 0, 1, 2);
    btnTrimStart = buttonOf(tr("Set Start"), vTrim);
    btnTrimEnd = buttonOf(tr("Set End"), vTrim);
    edtTrimStart = new QLineEdit(vTrim);
    edtTrimEnd = new QLineEdit(vTrim);
    trim->addWidget(btnTrimStart, 2, 0);
    trim->addWidget(edtTrimStart, 2, 1);
    trim->addWidget(btnTrimEnd, 3, 0);
    trim->addWidget(edtTrimEnd, 3, 1);
    column->addWidget(vTrim);
    connect(btnTrimStart, &QToolButton::clicked, this, &HLImageEditVCtrl::trimStart);
    connect(btnTrimEnd, &QToolButton::clicked, this, &HLImageEditVCtrl::trimEnd);
    int index = 0;
    for (QLineEdit *field : {edtTrimStart, edtTrimEnd}) {
        // index++ == 0 is true only on the first pass, so edtTrimStart is the start field and
        // edtTrimEnd the end one.
        const bool start = index++ == 0;
        // The text shown when typing began: leaving the field with it changes nothing.
        connect(field, &QLineEdit::textEdited, this, [this, start] {
            QString &kept = m_strTrimTexts[start ? 0 : 1];
            // Only the first edit records the text, while kept is still null; the start field
            // keeps dTrimMin's time and the end field dTrimMax's, formatted by
            // itMakeDigitalTitleTime.
            if (kept.isNull() && isVideo())
                kept = HLInformationTitle::itMakeDigitalTitleTime(3, start ? m_oItem->oTrim()->dTrimMin()
                                                                           : m_oItem->oTrim()->dTrimMax());
        });
        // Leaving the field or pressing Return hands over to p_typedTrim, which is told whether
        // this is the start field.
        connect(field, &QLineEdit::editingFinished, this, [this, start] { p_typedTrim(start); });
    }
}

void HLImageEditVCtrl::p_makeDisplay()
{
    vDisplay = new QWidget;
    m_ownDisplay = vDisplay;
    vDisplay->setObjectName(QStringLiteral("vImageEditDisplay"));
    vDisplay->setAutoFillBackground(true);
    QPalette palette = vDisplay->palette();
    // The dark fill shows around the picture wherever vImageBack and the play strip leave room.
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.1, 0.1, 0.1));
    vDisplay->setPalette(palette);
    vImageBack = new QWidget(vDisplay);
    vImageDisplay = new HLDisplayView(vImageBack);
    vImageCropBack = new HLCropBackView(vImageBack);
    // The crop view is a child of the crop back view, which is also handed it through setVCrop.
    vImageCrop = new HLCropView(vImageCropBack);
    vImageCropBack->setVCrop(vImageCrop);
    vImageCrop->setEnumDrawType(HLCropView::GuideTrisection);
    // After each user change of the crop rectangle, the fractions are synced first and then the
    // back view is repainted, so that it follows the new rectangle.
    vImageCrop->setup([this] {
        p_syncCropRatio();
        vImageCropBack->update();
    });
    // A drag of the crop rectangle is one gesture of the pane, so all of its writes make one edit.
    vImageCrop->setupDrag([this] { beginGesture(); }, [this] { endGesture(); });
    vVideoBack = new QWidget(vDisplay);
    vVideoBack->setFixedHeight(kPlayStripHeight);
    auto *strip = new QHBoxLayout(vVideoBack);
    strip->setContentsMargins(8, 2, 8, 2);
    btnVideoPlay = new QToolButton(vVideoBack);
    btnVideoPlay->setAutoRaise(true);
    tldPlayTime = new QLabel(vVideoBack);
    tldPlayDuration = new QLabel(vVideoBack);
    strip->addWidget(btnVideoPlay);
    strip->addWidget(tldPlayTime);
    strip->addStretch(1);
    strip->addWidget(tldPlayDuration);
    connect(btnVideoPlay, &QToolButton::clicked, this, &HLImageEditVCtrl::videoPlay);
    // The display's events also reach this pane's eventFilter.
    vDisplay->installEventFilter(this);
}
