/*
 * Builds and drives the edit pane for one text title. The pane covers the title's text and its
 * style, which is either static text or a template from the text template pool, along with font,
 * size, colour and centre position. It also covers the settings of whichever style is shown:
 * static background and shadow, or dynamic move-in and move-out. While a title is open, an
 * HLTextDisplayView lies over the host widget the owner supplies, fitted to the title's ratio and
 * refitted each time the host is resized; dragging the overlay writes the centre. Every control
 * edit becomes a p_writeStyle call, which hands a Style change to the context's p_write and then
 * refreshes all controls through p_setupInterfaceAll, with m_bFilling raised so that signals fired
 * while values are set are ignored instead of written back.
 */
#include "SourceHL/Editors/HLTextEditVCtrl.h"

#include "SourceHL/Common/HLTextFieldHelper.h"
#include "widgets/HLColorWell.h"
#include "SourceHL/Editors/HLEditPaneLayout.h"
#include "SourceHL/Editors/HLTitleOverlayGeometry.h"
#include "SourceHL/Editors/HLTypedNumberField.h"
#include "SourceHL/Editors/HLUIEditBackView.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/View/HLDisplayView.h"
#include "SourceHL/View/HLQuartzPreviewView.h"
#include "SourceHL/View/HLTextDisplayView.h"
#include "widgets/HLResourceFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Panel width passed to the layout's grid.
constexpr int kPanelWidth = 300;
constexpr int kTextTemplates = 3; // the template pools' kind of text templates
// Slider steps per unit of the style's values.
constexpr float kCenterSteps = 1000;
// Centre sliders count thousandths, 0..1000 for 0..1, so a centre of 0.25 sits at step 250.
// Background round and opacity sliders count hundredths, 0..100 for 0..1.
constexpr float kFractionSteps = 100;
// Shadow size and move sliders count tenths, so their range of 0..100 covers 0..10.0 and step 35
// stands for 3.5.
constexpr float kTenthSteps = 10;

// Captions are drawn in light grey.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    return label;
}

QSlider *slider(int minimum, int maximum, QWidget *parent)
{
    auto *control = new QSlider(Qt::Horizontal, parent);
    control->setRange(minimum, maximum);
    return control;
}

// Turns a slider position into a model value, so step 35 with kTenthSteps gives 3.5.
float sliderValue(const QSlider *control, float steps)
{
    return float(control->value()) / steps;
}

// Turns a model value into the nearest step, so 0.4567 with kCenterSteps shows at 457. QSlider
// clamps values outside its range, so a value past either end shows at that end.
void showSlider(QSlider *control, float value, float steps)
{
    control->setValue(qRound(value * steps));
}

} // namespace

// The offsets a shadow can take. The same list fills both offset pop-ups, and the refresh selects
// the entry whose text equals hlStringOf of the offset at one decimal. An offset with no matching
// text, such as 7.0, leaves its pop-up with no entry selected.
const QStringList &HLTextEditVCtrl::shadowOffsetTexts()
{
    static const QStringList texts{"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "4.0", "5.0", "6.0", "8.0", "10.0"};
    return texts;
}

// The template names must be collected before p_build, which fills the style pop-up from them: the
// static entry first, then the text pool's names when that pool exists.
HLTextEditVCtrl::HLTextEditVCtrl(HLEditorContext context) : HLEditorPane(std::move(context))
{
    m_aryQuartzNames = QStringList{QString::fromLatin1(kStrStatic)};
    if (const auto pool = HLQuartzPool::quartzPoolOf(kTextTemplates))
        m_aryQuartzNames += pool->quartzNames();
    p_build();
    // The overlay starts hidden and without a parent; it is placed and shown only when
    // startEditing gives it a host.
    m_vTextDisplay = new HLTextDisplayView;
    m_vTextDisplay->hide();
    // Drags on the overlay report a new centre per axis, and only the axes given are written. With
    // display false, the refresh repaints the overlay with update() instead of updateDisplay().
    m_vTextDisplay->setUp([this](std::optional<float> x, std::optional<float> y) {
        p_writeStyle(
            [x, y](HLTextEdit &edit) {
                if (x)
                    edit.setDCenterX(*x);
                if (y)
                    edit.setDCenterY(*y);
            },
            false);
    });
    // Each drag is bracketed by beginGesture and endGesture.
    m_vTextDisplay->setUpDrag([this] { beginGesture(); }, [this] { endGesture(); });
    // Fills the controls for the state with no title open.
    p_setupInterfaceAll();
}

// Detaching the overlay first removes this pane's event filter from the host, so the host stops
// calling back into a pane that is going away.
HLTextEditVCtrl::~HLTextEditVCtrl()
{
    if (m_vTextDisplay)
        p_updateTextDisplaySuperview(nullptr);
    delete m_vTextDisplay;
    delete m_view; // a window it was installed in may have taken it already
}

QWidget *HLTextEditVCtrl::view()
{
    return m_view;
}

// One three-column grid, built top to bottom with a running row index. Rows that have a caption
// put it in column 0 and the control across columns 1 and 2.
void HLTextEditVCtrl::p_build()
{
    m_view = new HLUIEditBackView;
    m_view->setObjectName(QStringLiteral("HLTextEditVCtrl"));
    QGridLayout *grid = nullptr;
    m_layout = HLEditPaneLayout::withGrid(m_view, kPanelWidth, grid);
    QWidget *base = m_layout->vBase();
    int row = 0;

    grid->addWidget(caption(tr("Text"), base), row++, 0, 1, 3);
    edtText = new QPlainTextEdit(base);
    edtText->setTabChangesFocus(false); // Return and Tab go into the title
    edtText->setFixedHeight(64);
    // Every edit of the text goes to p_textDidChange, which decides whether anything is written.
    connect(edtText, &QPlainTextEdit::textChanged, this, &HLTextEditVCtrl::p_textDidChange);
    grid->addWidget(edtText, row++, 0, 1, 3);

    grid->addWidget(caption(tr("Style"), base), row, 0);
    ppBtnQuartzNames = new QComboBox(base);
    // Entry 0 is the static style, index 1 is a separator, and the template names follow from
    // index 2.
    ppBtnQuartzNames->addItem(m_aryQuartzNames.first());
    ppBtnQuartzNames->insertSeparator(1);
    ppBtnQuartzNames->addItems(m_aryQuartzNames.mid(1));
    // textActivated fires only on the user's choice, so setting the current index during a refresh
    // does not apply a template again.
    connect(ppBtnQuartzNames, &QComboBox::textActivated, this, &HLTextEditVCtrl::changeQuartzName);
    grid->addWidget(ppBtnQuartzNames, row++, 1, 1, 2);

    // One 130 by 98 tile holds both previews in the same frame, and p_setupInterfaceQuartz hides
    // whichever one does not match the title's type.
    vQuartzBack = new QWidget(base);
    vQuartzBack->setFixedSize(130, 98);
    const QRectF tileFrame(0, 0, vQuartzBack->width(), vQuartzBack->height());
    vStaticQuartzPreview = new HLDisplayView(vQuartzBack);
    vStaticQuartzPreview->setGeometry(tileFrame.toRect());
    // The static preview is a fixed picture loaded from the resource folder.
    vStaticQuartzPreview->update(QImage(QDir(HLResourceFolder::path()).filePath(QStringLiteral("StaticText.png"))));
    vDynamicQuartzPreview = HLQuartzPreviewView::simpleQuartzPreviewViewOf(tileFrame, vQuartzBack);
    grid->addWidget(vQuartzBack, row++, 0, 1, 3, Qt::AlignHCenter);

    grid->addWidget(caption(tr("Font"), base), row, 0);
    ppBtnFontNames = new HLFaceList(base);
    // textActivated is used here too, so showing the title's font does not write it.
    connect(ppBtnFontNames, &QComboBox::textActivated, this,
            [this](const QString &name) { p_writeStyle([name](HLTextEdit &edit) { edit.setStrFont(name); }); });
    grid->addWidget(ppBtnFontNames, row++, 1, 1, 2);

    grid->addWidget(caption(tr("Size"), base), row, 0);
    // Font size in whole points from 8 to 200; a size outside that range is shown clamped to the
    // nearest end.
    sldFontSize = slider(8, 200, base);
    connect(sldFontSize, &QSlider::valueChanged, this, [this](int size) {
        p_writeStyle([size](HLTextEdit &edit) { edit.setDFontSize(float(size)); });
    });
    clwlFontColor = new HLColorWell(base);
    connect(clwlFontColor, &HLColorWell::colorChosen, this,
            [this](const QColor &color) { p_writeStyle([color](HLTextEdit &edit) { edit.setClFont(color); }); });
    grid->addWidget(sldFontSize, row, 1);
    grid->addWidget(clwlFontColor, row++, 2);

    sldCenterX = slider(0, int(kCenterSteps), base);
    sldCenterY = slider(0, int(kCenterSteps), base);
    // Position slider writes pass display false, as the drags do. The slider's value is read when
    // the signal arrives, not when the write later runs.
    connect(sldCenterX, &QSlider::valueChanged, this, [this] {
        p_writeStyle([x = sliderValue(sldCenterX, kCenterSteps)](HLTextEdit &edit) { edit.setDCenterX(x); }, false);
    });
    connect(sldCenterY, &QSlider::valueChanged, this, [this] {
        p_writeStyle([y = sliderValue(sldCenterY, kCenterSteps)](HLTextEdit &edit) { edit.setDCenterY(y); }, false);
    });
    grid->addWidget(caption(tr("Horizontal"), base), row, 0);
    grid->addWidget(sldCenterX, row++, 1, 1, 2);
    grid->addWidget(caption(tr("Vertical"), base), row, 0);
    grid->addWidget(sldCenterY, row++, 1, 1, 2);

    // The static and dynamic groups share one column, and only one of them is visible at a time.
    auto *typeBack = new QWidget(base);
    typeBack->setObjectName(QStringLiteral("vTypeBack"));
    auto *typeLayout = new QVBoxLayout(typeBack);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    vStaticBack = p_buildStaticBack(typeBack);
    vDynamicBack = p_buildDynamicBack(typeBack);
    typeLayout->addWidget(vStaticBack);
    typeLayout->addWidget(vDynamicBack);
    grid->addWidget(typeBack, row++, 0, 1, 3);
    // Aligns the label columns of the main grid with those of both group grids.
    HLEditPaneLayout::alignLabelColumns({grid, qobject_cast<QGridLayout *>(vStaticBack->layout()),
                                         qobject_cast<QGridLayout *>(vDynamicBack->layout())});

    btnDone = new QPushButton(tr("Done"), base);
    connect(btnDone, &QPushButton::clicked, this, [this] {
        if (m_context.end)
            m_context.end();
    });
    grid->addWidget(btnDone, row++, 0, 1, 3, Qt::AlignRight);
    // The base height is fixed to its size hint only after every row exists.
    base->setFixedHeight(base->sizeHint().height());
    HLEditPaneLayout::makeSliderDragsGestures(m_view, this);
}

// Static style settings: background on/off with a colour and with round and opacity in hundredths,
// then shadow on/off with a colour, a size set by slider or typed field, and x and y offsets taken
// from the fixed list.
QWidget *HLTextEditVCtrl::p_buildStaticBack(QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    btnStaticBack = new QCheckBox(tr("Background"), group);
    clwlStaticBackColor = new HLColorWell(group);
    grid->addWidget(btnStaticBack, row, 0, 1, 2);
    grid->addWidget(clwlStaticBackColor, row++, 2, Qt::AlignRight);
    // toggled also fires when a refresh calls setChecked, but p_writeStyle drops those calls
    // because m_bFilling is up.
    connect(btnStaticBack, &QCheckBox::toggled, this,
            [this](bool on) { p_writeStyle([on](HLTextEdit &edit) { edit.setBStaticBack(on); }); });
    connect(clwlStaticBackColor, &HLColorWell::colorChosen, this,
            [this](const QColor &color) { p_writeStyle([color](HLTextEdit &edit) { edit.setClStaticBack(color); }); });
    sldStaticBackRound = slider(0, int(kFractionSteps), group);
    sldStaticBackAlpha = slider(0, int(kFractionSteps), group);
    connect(sldStaticBackRound, &QSlider::valueChanged, this, [this] {
        p_writeStyle([radius = sliderValue(sldStaticBackRound, kFractionSteps)](HLTextEdit &edit) {
            edit.setDStaticBackRadius(radius);
        });
    });
    connect(sldStaticBackAlpha, &QSlider::valueChanged, this, [this] {
        p_writeStyle(
            [alpha = sliderValue(sldStaticBackAlpha, kFractionSteps)](HLTextEdit &edit) { edit.setDStaticBackAlpha(alpha); });
    });
    grid->addWidget(caption(tr("Round"), group), row, 0);
    grid->addWidget(sldStaticBackRound, row++, 1, 1, 2);
    grid->addWidget(caption(tr("Opacity"), group), row, 0);
    grid->addWidget(sldStaticBackAlpha, row++, 1, 1, 2);

    btnStaticShadow = new QCheckBox(tr("Shadow"), group);
    clwlStaticShadowColor = new HLColorWell(group);
    grid->addWidget(btnStaticShadow, row, 0, 1, 2);
    grid->addWidget(clwlStaticShadowColor, row++, 2, Qt::AlignRight);
    connect(btnStaticShadow, &QCheckBox::toggled, this,
            [this](bool on) { p_writeStyle([on](HLTextEdit &edit) { edit.setBStaticShadow(on); }); });
    connect(clwlStaticShadowColor, &HLColorWell::colorChosen, this, [this](const QColor &color) {
        p_writeStyle([color](HLTextEdit &edit) { edit.setClStaticShadow(color); });
    });
    // A slider of 0..100 in tenths gives a shadow size from 0 to 10.0, and 100 / kTenthSteps
    // bounds the typed field at the same 10.0.
    sldStaticShadowSize = slider(0, 100, group);
    edtStaticShadowSize = new QLineEdit(group);
    edtStaticShadowSize->setFixedWidth(50);
    connect(sldStaticShadowSize, &QSlider::valueChanged, this, [this] {
        p_writeStyle([size = sliderValue(sldStaticShadowSize, kTenthSteps)](HLTextEdit &edit) {
            edit.setDStaticShadowRadius(size);
        });
    });
    m_shadowSizeField = new HLTypedNumberField(edtStaticShadowSize, 1, {true, 0, 100 / kTenthSteps});
    // The slider and the field write the same radius, and after either one the refresh shows the
    // new value in both.
    m_shadowSizeField->setupValue(
        [this](float size) { p_writeStyle([size](HLTextEdit &edit) { edit.setDStaticShadowRadius(size); }); });
    grid->addWidget(caption(tr("Size"), group), row, 0);
    grid->addWidget(sldStaticShadowSize, row, 1);
    grid->addWidget(edtStaticShadowSize, row++, 2);

    ppBtnStaticShadowOffsetX = new QComboBox(group);
    ppBtnStaticShadowOffsetY = new QComboBox(group);
    ppBtnStaticShadowOffsetX->addItems(shadowOffsetTexts());
    ppBtnStaticShadowOffsetY->addItems(shadowOffsetTexts());
    // The entry's own text is the offset it stands for.
    connect(ppBtnStaticShadowOffsetX, &QComboBox::textActivated, this, [this](const QString &text) {
        p_writeStyle([offset = text.toFloat()](HLTextEdit &edit) { edit.setDStaticShadowOffsetX(offset); });
    });
    connect(ppBtnStaticShadowOffsetY, &QComboBox::textActivated, this, [this](const QString &text) {
        p_writeStyle([offset = text.toFloat()](HLTextEdit &edit) { edit.setDStaticShadowOffsetY(offset); });
    });
    grid->addWidget(caption(tr("Offset"), group), row, 0);
    grid->addWidget(ppBtnStaticShadowOffsetX, row, 1);
    grid->addWidget(ppBtnStaticShadowOffsetY, row++, 2);
    return group;
}

// Dynamic style settings: move-in and move-out, each a tenths slider from 0 to 10.0 with a typed
// field, built by one helper.
QWidget *HLTextEditVCtrl::p_buildDynamicBack(QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    // control, field and typed are references to the members this call fills, and set is the
    // HLTextEdit setter that both inputs call.
    const auto addMove = [&](int row, const QString &title, QSlider *&control, QLineEdit *&field,
                             HLTypedNumberField *&typed, void (HLTextEdit::*set)(float)) {
        control = slider(0, 100, group);
        field = new QLineEdit(group);
        field->setFixedWidth(50);
        // The connection lambda keeps a copy of the slider pointer, because the reference
        // parameter control goes out of scope when addMove returns.
        QSlider *shown = control;
        connect(control, &QSlider::valueChanged, this, [this, shown, set] {
            // Move writes pass display false, so the overlay is repainted with update().
            p_writeStyle([set, value = sliderValue(shown, kTenthSteps)](HLTextEdit &edit) { (edit.*set)(value); }, false);
        });
        typed = new HLTypedNumberField(field, 1, {true, 0, 100 / kTenthSteps});
        typed->setupValue([this, set](float value) {
            p_writeStyle([set, value](HLTextEdit &edit) { (edit.*set)(value); }, false);
        });
        grid->addWidget(caption(title, group), row, 0);
        grid->addWidget(control, row, 1);
        grid->addWidget(field, row, 2);
    };
    addMove(0, tr("Move In"), sldDynamicMoveIn, edtDynamicMoveIn, m_moveInField, &HLTextEdit::setDDynamicMoveIn);
    addMove(1, tr("Move Out"), sldDynamicMoveOut, edtDynamicMoveOut, m_moveOutField, &HLTextEdit::setDDynamicMoveOut);
    return group;
}

// Drops the write while controls are being filled, when no title is open, or when the title has no
// text edit. Otherwise the write runs on the text edit it captured and is compared with a copy
// made beforehand, and the refresh passes display on to p_styleShown.
void HLTextEditVCtrl::p_writeStyle(std::function<void(HLTextEdit &edit)> write, bool display)
{
    if (m_bFilling || !m_oItem || !m_oItem->oTextEdit())
        return;
    p_write(
        HLChange::Style,
        [edit = m_oItem->oTextEdit(), write = std::move(write)] {
            const auto before = edit->copy();
            write(*edit);
            // The renderers draw the title again; the pane never lowers the mark.
            if (!edit->isEqual(*before))
                edit->makeDirty();
        },
        [this, display] { p_styleShown(display); });
}

// Refreshes every control, then redraws the overlay with updateDisplay() when display is true and
// with update() otherwise.
void HLTextEditVCtrl::p_styleShown(bool display)
{
    p_setupInterfaceAll();
    if (display)
        m_vTextDisplay->updateDisplay();
    else
        m_vTextDisplay->update();
}

QString HLTextEditVCtrl::editingID() const
{
    return m_oItem ? m_oItem->strTTID() : QString();
}

// The owner's lookup turns an identifier into the title, the widget to lay the overlay on and the
// ratio to fit it with. Without a lookup, nothing happens.
void HLTextEditVCtrl::startEditing(const QString &identifier)
{
    if (!m_blkLookup)
        return;
    const Target target = m_blkLookup(identifier);
    startEditing(target.title, target.host, target.ratio);
}

// Opening the title that is already open does nothing, even with a different host or ratio.
// Otherwise the current title is closed first, and a null title or one without a text edit leaves
// the pane closed.
void HLTextEditVCtrl::startEditing(const std::shared_ptr<HLTextItem> &title, QWidget *host, float ratio)
{
    if (title == m_oItem)
        return;
    stopEditing();
    if (!title || !title->oTextEdit())
        return;
    m_oItem = title;
    m_vTextDisplay->setOItem(title);
    // The ratio must be stored before the overlay is placed, because p_textDisplayFrameDidChange
    // fits the frame using m_dRatio.
    m_dRatio = ratio;
    p_setupInterfaceAll();
    p_updateTextDisplaySuperview(host);
    // Scrolls the edit area back to the top for the new title.
    m_layout->sclEdit()->ensureVisible(0, 0);
}

// Drops the title, empties the overlay, refreshes the controls to the closed state and takes the
// overlay off its host.
void HLTextEditVCtrl::stopEditing()
{
    if (!m_oItem)
        return;
    m_oItem.reset();
    m_vTextDisplay->setOItem(nullptr);
    p_setupInterfaceAll();
    p_updateTextDisplaySuperview(nullptr);
}

// The text box is never left empty: clearing it puts the kStrTextHere text back with the cursor at
// its end, and that text is what gets written.
void HLTextEditVCtrl::p_textDidChange()
{
    if (m_bFilling || !m_oItem)
        return;
    QString text = edtText->toPlainText();
    if (text.isEmpty()) {
        text = QString::fromLatin1(kStrTextHere);
        // Setting the text announces a change again: the guard keeps it from coming back here.
        const QScopedValueRollback<bool> filling(m_bFilling, true);
        edtText->setPlainText(text);
        edtText->moveCursor(QTextCursor::End);
    }
    // Text equal to the model's text writes nothing, so no empty change is recorded.
    if (text == m_oItem->oTextEdit()->strText())
        return;
    p_writeStyle([text](HLTextEdit &edit) { edit.setStrText(text); });
}

// Applies the chosen style to the whole title rather than only its text edit. updateText receives
// the pool's info for the name, or an empty map when the pool is missing or does not know the
// name. The text edit is marked dirty only if the title differs afterwards, and the refresh
// redraws the overlay with updateDisplay().
void HLTextEditVCtrl::changeQuartzName(const QString &name)
{
    if (m_bFilling || !m_oItem)
        return;
    const auto pool = HLQuartzPool::quartzPoolOf(kTextTemplates);
    // "Static" names no template: the title becomes static text.
    const QVariantMap info = pool ? pool->infoDicOf(name).value_or(QVariantMap()) : QVariantMap();
    p_write(
        HLChange::Style,
        [title = m_oItem, info] {
            const auto before = title->copy();
            title->updateText(info);
            if (!title->isEqual(*before))
                title->oTextEdit()->makeDirty();
        },
        [this] { p_styleShown(true); });
}

// Moves the overlay to a new host. The event filter moves with it, so only the current host's
// resizes refit the overlay. The overlay is hidden while it is reparented and stays hidden when
// there is no host.
void HLTextEditVCtrl::p_updateTextDisplaySuperview(QWidget *host)
{
    QWidget *old = m_vTextDisplay->parentWidget();
    if (old == host)
        return;
    if (old)
        old->removeEventFilter(this);
    m_vTextDisplay->hide();
    m_vTextDisplay->setParent(host);
    if (!host)
        return;
    host->installEventFilter(this);
    p_textDisplayFrameDidChange();
    m_vTextDisplay->show();
    // Raised above the host's other children so that it stays on top of them.
    m_vTextDisplay->raise();
    m_vTextDisplay->updateDisplay();
}

// Fits the overlay to the host's size and the title's ratio. The fit's frame counts y from the
// bottom, so the top edge is the host height less maxY: a frame whose maxY is 150 in a host 400
// high gets its top at 250.
void HLTextEditVCtrl::p_textDisplayFrameDidChange()
{
    QWidget *host = m_vTextDisplay->parentWidget();
    if (!host)
        return;
    const HLTitleOverlayFit fit = hl_titleOverlayFit(float(host->width()), float(host->height()), m_dRatio);
    const HLViewRect &frame = fit.frame;
    m_vTextDisplay->setGeometry(qRound(frame.x), qRound(float(host->height()) - frame.maxY()), qRound(frame.width),
                                qRound(frame.height));
    m_vTextDisplay->setDResize(fit.resize);
    m_vTextDisplay->updateDisplay();
}

// Only resizes of the overlay's current parent refit it, and the event then goes on to the base
// filter as usual.
bool HLTextEditVCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_vTextDisplay->parentWidget() && event->type() == QEvent::Resize)
        p_textDisplayFrameDidChange();
    return QObject::eventFilter(watched, event);
}

// Holds m_bFilling up for the whole refresh. The rollback restores the earlier value, so a refresh
// nested inside another refresh leaves the guard up.
void HLTextEditVCtrl::p_setupInterfaceAll()
{
    const QScopedValueRollback<bool> filling(m_bFilling, true);
    p_setupInterfaceText();
    p_setupInterfaceQuartz();
    p_setupInterfaceFont();
    p_setupInterfaceCenter();
    p_setupInterfaceStaticBack();
    p_setupInterfaceStaticShadow();
    p_setupInterfaceDynamicMove();
}

void HLTextEditVCtrl::p_setupInterfaceText()
{
    const QString text = m_oItem ? m_oItem->oTextEdit()->strText() : QString();
    edtText->setEnabled(m_oItem != nullptr);
    // The same text again would move the cursor and announce a change.
    if (edtText->toPlainText() != text)
        edtText->setPlainText(text);
}

void HLTextEditVCtrl::p_setupInterfaceQuartz()
{
    // A title shows its template name only when it is dynamic and has text info; otherwise the
    // pop-up shows the static entry.
    const bool editing = m_oItem != nullptr;
    const bool dynamic = editing && m_oItem->oTextEdit()->enType() == HLTextEdit::HLTextEditTypeDynamic;
    const QString name = dynamic && m_oItem->oTextInfo() ? m_oItem->oTextInfo()->strName() : m_aryQuartzNames.first();
    ppBtnQuartzNames->setEnabled(editing);
    vDynamicQuartzPreview->setBCanPreview(editing);
    // findText picks the entry with that name, and a name missing from the list gives -1, which
    // clears the selection.
    ppBtnQuartzNames->setCurrentIndex(ppBtnQuartzNames->findText(name));
    vStaticQuartzPreview->setHidden(dynamic);
    vStaticBack->setHidden(dynamic);
    vDynamicQuartzPreview->setHidden(!dynamic);
    vDynamicBack->setHidden(!dynamic);
    // Showing one group and hiding the other changes the content height, so the panel height is
    // refitted.
    m_layout->fitPanelHeight();
    // The owner's sync receives the dynamic preview, the text pool kind and the template name, or
    // no name for a static title.
    if (m_blkSync)
        m_blkSync(vDynamicQuartzPreview, kTextTemplates, dynamic ? std::optional<QString>(name) : std::nullopt);
}

void HLTextEditVCtrl::p_setupInterfaceFont()
{
    const bool editing = m_oItem != nullptr;
    for (QWidget *control : {static_cast<QWidget *>(ppBtnFontNames), static_cast<QWidget *>(sldFontSize),
                             static_cast<QWidget *>(clwlFontColor)})
        control->setEnabled(editing);
    const HLTextEdit *edit = editing ? m_oItem->oTextEdit().get() : nullptr;
    // A name this system lacks (a title from another machine, or the default "LucidaGrande")
    // or a PostScript name shows the face the title is drawn in; the title keeps its name.
    ppBtnFontNames->showFace(edit ? edit->strFont() : ppBtnFontNames->itemText(0));
    // Rounds to whole points. With no title open, the value 0 is clamped by the slider to its
    // minimum of 8.
    sldFontSize->setValue(edit ? qRound(edit->dFontSize()) : 0);
    clwlFontColor->setColor(edit ? edit->clFont() : QColor(Qt::white));
}

void HLTextEditVCtrl::p_setupInterfaceCenter()
{
    // Raises the guard here as well, so it holds even if this runs outside p_setupInterfaceAll.
    const QScopedValueRollback<bool> filling(m_bFilling, true);
    const HLTextEdit *edit = m_oItem ? m_oItem->oTextEdit().get() : nullptr;
    sldCenterX->setEnabled(edit != nullptr);
    sldCenterY->setEnabled(edit != nullptr);
    showSlider(sldCenterX, edit ? edit->dCenterX() : 0.0f, kCenterSteps);
    showSlider(sldCenterY, edit ? edit->dCenterY() : 0.0f, kCenterSteps);
}

void HLTextEditVCtrl::p_setupInterfaceStaticBack()
{
    const HLTextEdit *edit = m_oItem ? m_oItem->oTextEdit().get() : nullptr;
    // The checkbox follows whether a title is open, while colour, round and opacity are enabled
    // only while the background is on.
    const bool on = edit && edit->bStaticBack();
    btnStaticBack->setEnabled(edit != nullptr);
    for (QWidget *control : {static_cast<QWidget *>(clwlStaticBackColor), static_cast<QWidget *>(sldStaticBackRound),
                             static_cast<QWidget *>(sldStaticBackAlpha)})
        control->setEnabled(on);
    btnStaticBack->setChecked(on);
    clwlStaticBackColor->setColor(edit ? edit->clStaticBack() : QColor(Qt::transparent));
    showSlider(sldStaticBackRound, edit ? edit->dStaticBackRadius() : 0.0f, kFractionSteps);
    showSlider(sldStaticBackAlpha, edit ? edit->dStaticBackAlpha() : 0.0f, kFractionSteps);
}

void HLTextEditVCtrl::p_setupInterfaceStaticShadow()
{
    const HLTextEdit *edit = m_oItem ? m_oItem->oTextEdit().get() : nullptr;
    // The checkbox follows whether a title is open, while the shadow's colour, size and offsets
    // are enabled only while the shadow is on.
    const bool on = edit && edit->bStaticShadow();
    btnStaticShadow->setEnabled(edit != nullptr);
    for (QWidget *control :
         {static_cast<QWidget *>(clwlStaticShadowColor), static_cast<QWidget *>(sldStaticShadowSize),
          static_cast<QWidget *>(edtStaticShadowSize), static_cast<QWidget *>(ppBtnStaticShadowOffsetX),
          static_cast<QWidget *>(ppBtnStaticShadowOffsetY)})
        control->setEnabled(on);
    btnStaticShadow->setChecked(on);
    clwlStaticShadowColor->setColor(edit ? edit->clStaticShadow() : QColor(Qt::black));
    const float size = edit ? edit->dStaticShadowRadius() : 0.0f;
    showSlider(sldStaticShadowSize, size, kTenthSteps);
    // The slider shows the size in tenths and the typed field is given the size itself, so a size
    // of 2.5 puts the slider at step 25 and gives the field 2.5.
    m_shadowSizeField->setValue(size);
    // Offsets are matched by their text against the list from shadowOffsetTexts.
    ppBtnStaticShadowOffsetX->setCurrentIndex(
        ppBtnStaticShadowOffsetX->findText(hlStringOf(edit ? edit->dStaticShadowOffsetX() : 0.0f, 1)));
    ppBtnStaticShadowOffsetY->setCurrentIndex(
        ppBtnStaticShadowOffsetY->findText(hlStringOf(edit ? edit->dStaticShadowOffsetY() : 0.0f, 1)));
}

void HLTextEditVCtrl::p_setupInterfaceDynamicMove()
{
    // Move controls are enabled whenever a title is open, although their group is visible only for
    // dynamic titles.
    const HLTextEdit *edit = m_oItem ? m_oItem->oTextEdit().get() : nullptr;
    for (QWidget *control : {static_cast<QWidget *>(sldDynamicMoveIn), static_cast<QWidget *>(edtDynamicMoveIn),
                             static_cast<QWidget *>(sldDynamicMoveOut), static_cast<QWidget *>(edtDynamicMoveOut)})
        control->setEnabled(edit != nullptr);
    const float moveIn = edit ? edit->dDynamicMoveIn() : 0.0f;
    const float moveOut = edit ? edit->dDynamicMoveOut() : 0.0f;
    showSlider(sldDynamicMoveIn, moveIn, kTenthSteps);
    showSlider(sldDynamicMoveOut, moveOut, kTenthSteps);
    m_moveInField->setValue(moveIn);
    m_moveOutField->setValue(moveOut);
}
