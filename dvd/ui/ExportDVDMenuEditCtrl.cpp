/*
 * Runs a modal dialog for editing one DVD menu: the menu canvas on the left, a list of frame
 * pictures on the right, and below them a shadow pane beside a stack that shows either the
 * button-picture pane or the text pane. Every control writes into the item currently selected on
 * the canvas, then calls the matching load method, which reads the item back into the controls,
 * enables what applies and repaints the canvas, so the item is the single source of truth. A
 * selection change on the canvas runs all the loaders at once. Button pictures arrive in two
 * background ways: a picture file is read on a worker through m_pictureRead, and a movie frame is
 * rendered through m_dvdDelegate after a single-shot timer, with at most one render running and
 * one more queued. The widgets must exist before anything is connected or loaded, so the
 * constructor builds the window first.
 */
#include "dvd/ui/ExportDVDMenuEditCtrl.h"

#include "dvd/ui/MenuEditAreaView.h"
#include "widgets/MenuRightAreaView.h"
#include "widgets/HLWindowBar.h"

#include "dvd/DVDMenuCanvasGeometry.h"
#include "dvd/DVDMenuEditObject.h"
#include "dvd/DVDMenuItemEditObject.h"
#include "dvd/DVDTimeText.h"
#include "dvd/EffectTextImage.h"
#include "widgets/HLColorWell.h"
#include "widgets/HLFaceList.h"
#include "dvd/ui/DVDFrameResourceItemContainerView.h"
#include "dvd/ui/DVDFrameResourceItemView.h"
#include "dvd/ui/DVDImageWell.h"
#include "dvd/ui/DVDMenuEditView.h"
#include "dvd/ui/DVDMenuEditViewHighlightView.h"

#include "Frameworks/Trevanel/TrevanelFrameResource.h"
#include "Frameworks/Trevanel/TrevanelResource.h"
#include "Platform/Foundation/HLFileReason.h"
#include "Platform/Foundation/HLLog.h"
#include "Platform/Imaging/PhotoReader.h"
#include "widgets/HLAlert.h"
#include "widgets/HLFilePanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <cmath>

namespace {

// Sliders hold whole numbers: the zoom in hundredths of the menu height, the movie time in
// milliseconds, the roundness in hundredths.
constexpr double kZoomScale = 100.0;
// The movie-time slider counts milliseconds, so 2.5 s is held as 2500.
constexpr double kTimeScale = 1000.0;
// A background radius of 0.35 sits on the roundness slider as 35.
constexpr double kRoundScale = 100.0;
// Each time-slider move restarts the single-shot timer, so moves closer together than this render
// only the last position.
constexpr int kReloadDelayMs = 200;
// A button is at most the menu's height, 576 px, and drawn at twice that in the editor: more
// of its picture is never seen.
const QSize kButtonPictureLimit(1152, 1152);
// loadShadowSettings finds the item's blur in this list by its whole-number text; a width not
// listed, such as 5, gives index -1 and the combo box shows no entry.
const QStringList kShadowWidths = {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"),
                                   QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")};

// Right-aligned caption for the grids' left column.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Narrow field that sits beside a slider and shows or takes its number.
QLineEdit *numberField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFixedWidth(48);
    return field;
}

// Signals are blocked because valueChanged is connected to actions that write the slider back into
// the item and reload it; without the blocker every load would write to the item again. The value
// is rounded, 2.6 becomes 3, and QSlider clamps it to its range.
void setSlider(QSlider *slider, double value)
{
    const QSignalBlocker quiet(slider);
    slider->setValue(int(std::lround(value)));
}

} // namespace

// The picture panel and reader are stored as callables, which menuItemLocalImageChoose and
// menuItemLocalImageFiles call instead of calling the file panel or PhotoReader directly.
ExportDVDMenuEditCtrl::ExportDVDMenuEditCtrl(std::shared_ptr<DVDMenuEditObject> menu, QWidget *parent)
    : m_openPanel([](QWidget *window) { return HLFilePanel::openFile(window, QStringLiteral("Choose a Picture")); }),
      // Upright, as the photo shows elsewhere, and read no larger than a button is drawn (a JPEG
      // decodes reduced).
      m_pictureReader(
          [](const QString &path, QString *why) { return PhotoReader::load(path, kButtonPictureLimit, why); })
{
    // Builds every widget; the timer connection, p_connect and the loaders below all reach for
    // these pointers, so this has to come first.
    p_makeWindow(parent, std::move(menu));
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(kReloadDelayMs);
    // The debounce timer ends in a frame render for the time that is current when it fires.
    connect(m_reloadTimer, &QTimer::timeout, this, [this] { loadMenuItemVideoImageForMenuEditHelper(); });
    p_connect();
    // The canvas reports a new selection here, and every pane is reloaded from the new item.
    m_menuEditView->setDelegate([this] { selectedEditItemDidChanged(); });
    // With no item selected yet, the loaders below fill what they can and disable the item
    // controls.
    showEditFrameView(true);
    loadFrameResourceList();
    loadShadowSettings();
    loadMenuItemImageSettings();
    loadMenuItemTextSettings();
}

ExportDVDMenuEditCtrl::~ExportDVDMenuEditCtrl()
{
    // The dialog owns every widget made with it or its layouts as parent, so deleting it removes
    // the whole window.
    delete m_window;
}

std::shared_ptr<DVDMenuEditObject> ExportDVDMenuEditCtrl::dvdMenuEdit() const
{
    // The menu object the view was built with in p_makeWindow.
    return m_menuEditView->menuObject();
}

std::shared_ptr<DVDMenuItemEditObject> ExportDVDMenuEditCtrl::p_item() const
{
    // The item selected on the canvas, or null when none is; every action checks for null before
    // writing.
    return m_menuEditView->currentEditItem();
}

double ExportDVDMenuEditCtrl::p_menuHeight() const
{
    // Zoom is measured against this height, both in the slider's reading and in zoomFrame.
    return dvdMenuEdit()->menuSize.height();
}

void ExportDVDMenuEditCtrl::p_makeWindow(QWidget *parent, std::shared_ptr<DVDMenuEditObject> menu)
{
    // Application-modal, so only this window takes input while showEditWindowModal runs exec.
    m_window = new QDialog(parent);
    m_window->setObjectName(QStringLiteral("ExportDVDMenuEditCtrl"));
    m_window->setWindowTitle(QStringLiteral("Edit DVD Menu"));
    m_window->setWindowModality(Qt::ApplicationModal);

    m_canvasContainer = new MenuEditAreaView(m_window);
    // Only the container's size is fixed here; the view's own rectangle is fitted to the menu's
    // proportions in showEditWindowModal.
    m_canvasContainer->setFixedSize(560, 400);
    m_menuEditView = new DVDMenuEditView(std::move(menu), m_canvasContainer);
    m_menuEditView->attachHighlightView();

    // The frame chooser stands in the right-hand column's ground, inside its edge lines.
    auto *rightArea = new MenuRightAreaView(m_window);
    auto *rightLayout = new QVBoxLayout(rightArea);
    rightLayout->setContentsMargins(2, 1, 0, 0);
    m_framesScroll = new QScrollArea(rightArea);
    rightLayout->addWidget(m_framesScroll);
    // Same height as the canvas, so the two columns line up.
    m_framesScroll->setFixedSize(220, 400);
    // The vertical bar is always shown so that loadFrameResourceList can subtract its width once
    // and the cell width stays fixed.
    m_framesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_framesScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Made without a parent; setWidget gives it the scroll area as owner.
    m_framesListView = new DVDFrameResourceItemContainerView;
    m_framesScroll->setWidget(m_framesListView);

    // The shadow pane is always shown, whichever pane the stack shows beside it.
    m_shadowEditView = p_makeShadowPane();
    auto *settings = new QWidget(m_window);
    // showEditFrameView finds this stack through the frame pane's parent widget, so both panes
    // must stay directly in it.
    auto *stack = new QStackedLayout(settings);
    m_vEditFrameView = p_makeFramePane();
    m_vEditTextView = p_makeTextPane();
    stack->addWidget(m_vEditFrameView);
    stack->addWidget(m_vEditTextView);

    auto *done = new QPushButton(QStringLiteral("Done"), m_window);
    // Not an auto-default button, so pressing Enter to finish typing in a field does not close the
    // dialog.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, m_window, &QDialog::accept);

    // Row 0 holds the canvas and the frame column, row 1 the panes across both columns, row 2 the
    // Done button on the right.
    auto *layout = new QGridLayout(m_window);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(12);
    layout->addWidget(m_canvasContainer, 0, 0);
    layout->addWidget(rightArea, 0, 1);
    auto *panes = new QHBoxLayout;
    panes->setSpacing(24);
    panes->addWidget(m_shadowEditView, 0, Qt::AlignTop);
    panes->addWidget(settings, 1, Qt::AlignTop);
    layout->addLayout(panes, 1, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(done);
    layout->addLayout(buttons, 2, 0, 1, 2);
    changeWindowBarToBlack(m_window);
    // The names the controls are found by (tests, screenshots).
    const std::pair<QWidget *, const char *> named[] = {
        {m_vEditFrameView, "vEditFrameView"},
        {m_vEditTextView, "vEditTextView"},
        {m_hasShadowBtn, "hasShadowBtn"},
        {m_shadowWidthBtn, "shadowWidthBtn"},
        {m_shadowPointXBtn, "shadowPointXBtn"},
        {m_shadowPointYBtn, "shadowPointYBtn"},
        {m_shadowPointXLable, "shadowPointXLable"},
        {m_shadowPointYLable, "shadowPointYLable"},
        {m_menuItemZoomBtn, "menuItemZoomBtn"},
        {m_menuItemAddBoderBtn, "menuItemAddBoderBtn"},
        {m_movieModeBtn, "menuItemMovieModeBtn"},
        {m_fileModeBtn, "menuItemFileModeBtn"},
        {m_menuItemImageTimeBtn, "menuItemImageTimeBtn"},
        {m_menuItemImageTimeLabel, "menuItemImageTimeLabel"},
        {m_menuItemLocalImageChooseBtn, "menuItemLocalImageChooseBtn"},
        {m_itemTextStringLabel, "itemTextStringLabel"},
        {m_itemTextFontNameBtn, "itemTextFontNameBtn"},
        {m_itemTextFontSizeBtn, "itemTextFontSizeBtn"},
        {m_itemTextFontSizeLabel, "itemTextFontSizeLabel"},
        {m_itemTextColorModeBtn, "itemTextColorModeBtn"},
        {m_hasTextOutlineBtn, "hasTextOutlineBtn"},
        {m_itemTextOutlineWidthBtn, "itemTextOutlineWidthBtn"},
        {m_hasTextBgBtn, "hasTextBgBtn"},
        {m_itemTextBgRoundBtn, "itemTextBgRoundBtn"},
    };
    // Runs after all three panes are built, since every pointer in the table is set there.
    for (const auto &[widget, name] : named)
        widget->setObjectName(QLatin1String(name));
}

QWidget *ExportDVDMenuEditCtrl::p_makeShadowPane()
{
    auto *pane = new QWidget(m_window);
    auto *grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    // Its clicked signal turns the shadow on or off; the other shadow controls are enabled only
    // while it is checked.
    m_hasShadowBtn = new QCheckBox(QStringLiteral("Shadow"), pane);
    m_shadowColorBtn = new HLColorWell(pane);
    m_shadowWidthBtn = new QComboBox(pane);
    m_shadowWidthBtn->addItems(kShadowWidths);
    m_shadowPointXBtn = new QSlider(Qt::Horizontal, pane);
    m_shadowPointYBtn = new QSlider(Qt::Horizontal, pane);
    m_shadowPointXLable = numberField(pane);
    m_shadowPointYLable = numberField(pane);
    // Offsets are whole pixels from -10 to 10 in each direction.
    for (QSlider *slider : {m_shadowPointXBtn, m_shadowPointYBtn}) {
        slider->setRange(-10, 10);
        slider->setMinimumWidth(140);
    }
    grid->addWidget(m_hasShadowBtn, 0, 0, 1, 3);
    grid->addWidget(caption(QStringLiteral("Color:"), pane), 1, 0);
    grid->addWidget(m_shadowColorBtn, 1, 1, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("Blur:"), pane), 2, 0);
    grid->addWidget(m_shadowWidthBtn, 2, 1, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("Offset X:"), pane), 3, 0);
    grid->addWidget(m_shadowPointXBtn, 3, 1);
    grid->addWidget(m_shadowPointXLable, 3, 2);
    grid->addWidget(caption(QStringLiteral("Offset Y:"), pane), 4, 0);
    grid->addWidget(m_shadowPointYBtn, 4, 1);
    grid->addWidget(m_shadowPointYLable, 4, 2);
    return pane;
}

QWidget *ExportDVDMenuEditCtrl::p_makeFramePane()
{
    auto *pane = new QWidget;
    auto *grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    m_menuItemZoomBtn = new QSlider(Qt::Horizontal, pane);
    // Hundredths of the menu height: 10 to 100 means a button from 0.1 to 1.0 of that height.
    m_menuItemZoomBtn->setRange(10, 100);
    m_menuItemAddBoderBtn = new QCheckBox(QStringLiteral("Frame"), pane);
    m_movieModeBtn = new QRadioButton(QStringLiteral("Movie frame"), pane);
    m_fileModeBtn = new QRadioButton(QStringLiteral("Picture file"), pane);
    m_menuItemImageModeBtn = new QButtonGroup(pane);
    // The ids matter: menuItemImageModeAction treats 0 as movie frame and any other id as picture
    // file.
    m_menuItemImageModeBtn->addButton(m_movieModeBtn, 0);
    m_menuItemImageModeBtn->addButton(m_fileModeBtn, 1);
    m_menuItemImageBtn = new DVDImageWell(pane);
    m_menuItemImageBtn->setFixedSize(128, 96);
    m_menuItemImageTimeBtn = new QSlider(Qt::Horizontal, pane);
    m_menuItemImageTimeLabel = new QLineEdit(pane);
    m_menuItemImageTimeLabel->setFixedWidth(96);
    // Shown only in picture-file mode, in place of the time slider and field.
    m_menuItemLocalImageChooseBtn = new QPushButton(QStringLiteral("Choose…"), pane);
    m_menuItemLocalImageChooseBtn->setAutoDefault(false);

    grid->addWidget(caption(QStringLiteral("Size:"), pane), 0, 0);
    grid->addWidget(m_menuItemZoomBtn, 0, 1, 1, 2);
    grid->addWidget(m_menuItemAddBoderBtn, 1, 1, 1, 2);
    auto *modes = new QHBoxLayout;
    modes->addWidget(m_movieModeBtn);
    modes->addWidget(m_fileModeBtn);
    modes->addStretch(1);
    grid->addWidget(caption(QStringLiteral("Picture:"), pane), 2, 0);
    grid->addLayout(modes, 2, 1, 1, 2);
    // The image well spans rows 3 and 4, beside the time slider and the row below it.
    grid->addWidget(m_menuItemImageBtn, 3, 1, 2, 1);
    grid->addWidget(m_menuItemImageTimeBtn, 3, 2);
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(m_menuItemImageTimeLabel);
    timeRow->addWidget(m_menuItemLocalImageChooseBtn);
    timeRow->addStretch(1);
    grid->addLayout(timeRow, 4, 2);
    grid->setColumnStretch(2, 1);
    return pane;
}

QWidget *ExportDVDMenuEditCtrl::p_makeTextPane()
{
    auto *pane = new QWidget;
    auto *grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    m_itemTextStringLabel = new QLineEdit(pane);
    m_itemTextFontNameBtn = new HLFaceList(pane);
    m_itemTextFontNameBtn->setMaximumWidth(220);
    m_itemTextFontSizeBtn = new QSlider(Qt::Horizontal, pane);
    // Font size goes from 1 to 300, and the typed field is held to the same range.
    m_itemTextFontSizeBtn->setRange(1, 300);
    m_itemTextFontSizeLabel = numberField(pane);
    m_itemTextColorModeBtn = new QComboBox(pane);
    m_itemTextColorModeBtn->addItems({QStringLiteral("Color"), QStringLiteral("Gradient")});
    m_itemTextColorBtn = new HLColorWell(pane);
    m_itemTextEndColorBtn = new HLColorWell(pane);
    m_hasTextOutlineBtn = new QCheckBox(QStringLiteral("Outline"), pane);
    m_itemTextOutlineColorBtn = new HLColorWell(pane);
    m_itemTextOutlineWidthBtn = new QSlider(Qt::Horizontal, pane);
    m_itemTextOutlineWidthBtn->setRange(1, 100);
    m_hasTextBgBtn = new QCheckBox(QStringLiteral("Background"), pane);
    m_itemTextBgColorBtn = new HLColorWell(pane);
    m_itemTextBgRoundBtn = new QSlider(Qt::Horizontal, pane);
    // Roundness 0 to 100 stands for a radius from 0.0 to 1.0.
    m_itemTextBgRoundBtn->setRange(0, int(kRoundScale));

    // Each call that ends a row advances the counter, so rows can be added or reordered without
    // renumbering.
    int row = 0;
    grid->addWidget(caption(QStringLiteral("Text:"), pane), row, 0);
    grid->addWidget(m_itemTextStringLabel, row++, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Font:"), pane), row, 0);
    grid->addWidget(m_itemTextFontNameBtn, row++, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Size:"), pane), row, 0);
    grid->addWidget(m_itemTextFontSizeBtn, row, 1, 1, 2);
    grid->addWidget(m_itemTextFontSizeLabel, row++, 3);
    grid->addWidget(caption(QStringLiteral("Fill:"), pane), row, 0);
    auto *fill = new QHBoxLayout;
    fill->addWidget(m_itemTextColorModeBtn);
    fill->addWidget(m_itemTextColorBtn);
    fill->addWidget(m_itemTextEndColorBtn);
    fill->addStretch(1);
    grid->addLayout(fill, row++, 1, 1, 3);
    grid->addWidget(m_hasTextOutlineBtn, row, 1);
    grid->addWidget(m_itemTextOutlineColorBtn, row, 2, Qt::AlignLeft);
    grid->addWidget(m_itemTextOutlineWidthBtn, row++, 3);
    grid->addWidget(m_hasTextBgBtn, row, 1);
    grid->addWidget(m_itemTextBgColorBtn, row, 2, Qt::AlignLeft);
    grid->addWidget(m_itemTextBgRoundBtn, row++, 3);
    grid->setColumnStretch(3, 1);
    return pane;
}

// Check boxes, radio buttons and combo boxes are connected by clicked, idClicked or activated,
// which fire only on user input, so the loaders may set them freely; sliders use valueChanged,
// which is why the loaders go through setSlider.
void ExportDVDMenuEditCtrl::p_connect()
{
    connect(m_hasShadowBtn, &QCheckBox::clicked, this, [this] { hasShadowBtnAction(); });
    connect(m_shadowColorBtn, &HLColorWell::colorChosen, this, [this] { shadowColorBtnAction(); });
    connect(m_shadowWidthBtn, &QComboBox::activated, this, [this] { shadowWidthBtnAction(); });
    connect(m_shadowPointXBtn, &QSlider::valueChanged, this, [this] { shadowPointXBtnAction(); });
    connect(m_shadowPointYBtn, &QSlider::valueChanged, this, [this] { shadowPointYBtnAction(); });
    connect(m_shadowPointXLable, &QLineEdit::editingFinished, this, [this] { shadowPointXLabelAction(); });
    connect(m_shadowPointYLable, &QLineEdit::editingFinished, this, [this] { shadowPointYLabelAction(); });
    connect(m_menuItemZoomBtn, &QSlider::valueChanged, this, [this] { menuItemZoomBtnAction(); });
    connect(m_menuItemAddBoderBtn, &QCheckBox::clicked, this, [this] { menuItemAddBorderBtnAction(); });
    // setChecked in loadMenuItemImageSettings does not emit idClicked, so only the user's click
    // changes the mode.
    connect(m_menuItemImageModeBtn, &QButtonGroup::idClicked, this, [this] { menuItemImageModeAction(); });
    // A dropped image is used as is, while dropped files go through the background reader.
    connect(m_menuItemImageBtn, &DVDImageWell::imageDropped, this,
            [this](const QImage &image) { menuItemImageEditAction(image); });
    connect(m_menuItemImageBtn, &DVDImageWell::filesDropped, this,
            [this](const QStringList &paths) { menuItemLocalImageFiles(paths); });
    connect(m_menuItemImageTimeBtn, &QSlider::valueChanged, this, [this] { menuItemImageTimeBtnAction(); });
    connect(m_menuItemImageTimeLabel, &QLineEdit::editingFinished, this, [this] { menuItemImageTimeLabelAction(); });
    connect(m_menuItemLocalImageChooseBtn, &QPushButton::clicked, this, [this] { menuItemLocalImageChoose(); });
    connect(m_itemTextStringLabel, &QLineEdit::editingFinished, this, [this] { itemTextStringChangeAction(); });
    connect(m_itemTextFontNameBtn, &QComboBox::activated, this, [this] { itemTextFontNameChangeAction(); });
    connect(m_itemTextFontSizeBtn, &QSlider::valueChanged, this, [this] { itemTextFontSizeChangeBtnAction(); });
    connect(m_itemTextFontSizeLabel, &QLineEdit::editingFinished, this, [this] { itemTextFontSizeChangeLabelAction(); });
    connect(m_itemTextColorModeBtn, &QComboBox::activated, this, [this] { itemTextFontColorModeChangeAction(); });
    connect(m_itemTextColorBtn, &HLColorWell::colorChosen, this, [this] { itemTextFontColorBtnAction(); });
    connect(m_itemTextEndColorBtn, &HLColorWell::colorChosen, this, [this] { itemTextFontEndColorBtnAction(); });
    connect(m_hasTextOutlineBtn, &QCheckBox::clicked, this, [this] { itemTextHasOutlineBtnAction(); });
    connect(m_itemTextOutlineColorBtn, &HLColorWell::colorChosen, this, [this] { itemTextOutlineColorBtnAction(); });
    connect(m_itemTextOutlineWidthBtn, &QSlider::valueChanged, this, [this] { itemTextOutlineWidthBtnAction(); });
    connect(m_hasTextBgBtn, &QCheckBox::clicked, this, [this] { itemTextHasBgBtnAction(); });
    connect(m_itemTextBgColorBtn, &HLColorWell::colorChosen, this, [this] { itemTextBgColorBtnAction(); });
    connect(m_itemTextBgRoundBtn, &QSlider::valueChanged, this, [this] { itemTextBgRoundBtnAction(); });
}

// true shows the button-picture pane, false the text pane.
void ExportDVDMenuEditCtrl::showEditFrameView(bool frame)
{
    auto *stack = static_cast<QStackedLayout *>(m_vEditFrameView->parentWidget()->layout());
    stack->setCurrentWidget(frame ? m_vEditFrameView : m_vEditTextView);
}

void ExportDVDMenuEditCtrl::showEditWindowModal()
{
    const QSizeF menu = dvdMenuEdit()->menuSize;
    // Fits the view inside the container with the menu's own proportions, using the container's
    // size at the time the window opens.
    m_menuEditView->setGeometry(
        DVDMenuCanvasGeometry::canvasFrame(menu, QSizeF(m_canvasContainer->size())).toAlignedRect());
    // The highlight layer covers the whole container, not only the menu's rectangle.
    m_menuEditView->highlightView()->setGeometry(m_canvasContainer->rect());
    m_menuEditView->loadDVDDisplayCache();
    showEditFrameView(true);
    // Loads the controls from whatever item is selected before the window shows.
    selectedEditItemDidChanged();
    // Blocks until Done or the window is closed.
    m_window->exec();
    // A render still waiting on the debounce timer is started now instead of leaving the timer to
    // fire after the window has closed.
    if (m_reloadTimer->isActive()) {
        m_reloadTimer->stop();
        loadMenuItemVideoImageForMenuEditHelper();
    }
}

void ExportDVDMenuEditCtrl::selectedEditItemDidChanged()
{
    // A text item shows the text pane and any other item shows the picture pane; with no item the
    // pane shown stays as it was.
    if (const auto item = p_item())
        showEditFrameView(!item->useText);
    loadShadowSettings();
    loadMenuItemImageSettings();
    loadMenuItemTextSettings();
    loadItemSelectedFrameResource();
}

void ExportDVDMenuEditCtrl::loadShadowSettings()
{
    const auto item = p_item();
    if (item) {
        m_hasShadowBtn->setChecked(item->hasShadow);
        // An invalid colour leaves the well showing its previous colour.
        if (item->shadowColor.isValid())
            m_shadowColorBtn->setColor(item->shadowColor);
        // The blur is written out with no decimals, so 4.4 finds "4"; a width not in kShadowWidths
        // leaves no entry selected.
        m_shadowWidthBtn->setCurrentIndex(m_shadowWidthBtn->findText(QString::asprintf("%.0f", item->shadowWidth)));
        setSlider(m_shadowPointXBtn, item->shadowOffset.width());
        setSlider(m_shadowPointYBtn, item->shadowOffset.height());
        // The field shows the slider's clamped value: an offset of 14 shows 10, while the item
        // itself still holds 14.
        m_shadowPointXLable->setText(QString::number(m_shadowPointXBtn->value()));
        m_shadowPointYLable->setText(QString::number(m_shadowPointYBtn->value()));
    }
    // Colour, blur and offsets are enabled only when an item is selected and its shadow is on.
    const bool shadow = item && item->hasShadow;
    m_hasShadowBtn->setEnabled(item != nullptr);
    for (QWidget *control : std::initializer_list<QWidget *>{m_shadowColorBtn, m_shadowWidthBtn, m_shadowPointXBtn,
                                                             m_shadowPointYBtn, m_shadowPointXLable, m_shadowPointYLable})
        control->setEnabled(shadow);
    // Repaints the canvas so it shows the item as it now is.
    m_menuEditView->loadDVDDisplayCache();
}

void ExportDVDMenuEditCtrl::loadMenuItemImageSettings()
{
    const auto item = p_item();
    if (item) {
        // The slider's lowest zoom in menu heights, 10 / 100 = 0.1, is passed to zoomValue with
        // the width and menu height.
        const double minimum = m_menuItemZoomBtn->minimum() / kZoomScale;
        setSlider(m_menuItemZoomBtn,
                  DVDMenuCanvasGeometry::zoomValue(item->frame.width(), p_menuHeight(), minimum) * kZoomScale);
        m_menuItemAddBoderBtn->setChecked(item->hasBorder);
        const bool file = item->useLocalImage;
        // Movie mode shows the time slider and field, file mode the Choose button.
        m_menuItemImageTimeBtn->setVisible(!file);
        m_menuItemImageTimeLabel->setVisible(!file);
        m_menuItemLocalImageChooseBtn->setVisible(file);
        m_menuItemImageBtn->setEditable(file);
        // The well shows the item's file picture in file mode and its movie frame otherwise.
        m_menuItemImageBtn->setImage(file ? item->localImage : item->videoImage());
        (file ? m_fileModeBtn : m_movieModeBtn)->setChecked(true);
        {
            // setRange can clamp the slider and emit valueChanged, which would write the clamped
            // time into the item and start a render; the blocker stops that. A maximum of 12.345 s
            // gives a range of 0 to 12345.
            const QSignalBlocker quiet(m_menuItemImageTimeBtn);
            m_menuItemImageTimeBtn->setRange(0, int(std::lround(item->videoImageMaxTime * kTimeScale)));
            m_menuItemImageTimeBtn->setValue(int(std::lround(item->videoImageTime * kTimeScale)));
        }
        // The field shows the item's time, not the slider's, so an out-of-range time still reads
        // as it is stored.
        m_menuItemImageTimeLabel->setText(DVDTimeText::hundredthsStrFromSecond(item->videoImageTime));
    }
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_menuItemZoomBtn, m_menuItemAddBoderBtn, m_movieModeBtn, m_fileModeBtn, m_menuItemImageBtn,
             m_menuItemImageTimeBtn, m_menuItemImageTimeLabel, m_menuItemLocalImageChooseBtn})
        control->setEnabled(item != nullptr);
    m_menuEditView->loadDVDDisplayCache();
}

void ExportDVDMenuEditCtrl::loadMenuItemTextSettings()
{
    const auto item = p_item();
    // An item can be selected and still have no text; that case is handled exactly like no item.
    const auto text = item ? item->text : nullptr;
    if (text) {
        m_hasTextOutlineBtn->setChecked(text->hasOutline);
        // A background type of 1 means the background is on, matching what itemTextHasBgBtnAction
        // writes.
        m_hasTextBgBtn->setChecked(text->backgroundType == 1);
        // The end colour of a gradient is shown only when the fill type is not 0.
        m_itemTextEndColorBtn->setVisible(text->textFillType != 0);
        m_itemTextStringLabel->setText(text->textString);
        // The face the text is drawn in, also when its font is named otherwise in the list.
        m_itemTextFontNameBtn->showFace(text->textFontName);
        setSlider(m_itemTextFontSizeBtn, text->textFontSize);
        m_itemTextFontSizeLabel->setText(QString::number(m_itemTextFontSizeBtn->value()));
        // Invalid colours are skipped, so each well keeps its previous colour.
        for (auto [well, color] : {std::pair{m_itemTextColorBtn, text->textColor},
                                   std::pair{m_itemTextEndColorBtn, text->textGradientColor},
                                   std::pair{m_itemTextOutlineColorBtn, text->textOutlineColor},
                                   std::pair{m_itemTextBgColorBtn, text->backgroundColor}}) {
            if (color.isValid())
                well->setColor(color);
        }
        // Fill type 0 selects Color; any other value selects Gradient.
        m_itemTextColorModeBtn->setCurrentIndex(text->textFillType == 0 ? 0 : 1);
        setSlider(m_itemTextOutlineWidthBtn, text->outlineWidth);
        // A radius of 0.35 puts the slider at 35.
        setSlider(m_itemTextBgRoundBtn, text->backgroundRadius * kRoundScale);
    }
    const bool picked = text != nullptr;
    // The text actions below use item->text without a check; disabling these controls whenever
    // there is no text is what keeps user input from reaching them.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_itemTextStringLabel, m_itemTextFontNameBtn, m_itemTextFontSizeBtn, m_itemTextFontSizeLabel,
             m_itemTextColorModeBtn, m_itemTextColorBtn, m_itemTextEndColorBtn, m_hasTextOutlineBtn, m_hasTextBgBtn})
        control->setEnabled(picked);
    // Outline colour and width apply only while the outline is on, background colour and roundness
    // only while the background is on.
    m_itemTextOutlineColorBtn->setEnabled(picked && text->hasOutline);
    m_itemTextOutlineWidthBtn->setEnabled(picked && text->hasOutline);
    m_itemTextBgColorBtn->setEnabled(picked && text->backgroundType == 1);
    m_itemTextBgRoundBtn->setEnabled(picked && text->backgroundType == 1);
    m_menuEditView->loadDVDDisplayCache();
}

void ExportDVDMenuEditCtrl::loadFrameResourceList()
{
    // One cell per frame in the shared list, in its order; choosing a cell calls
    // selectDVDFrameResourceView.
    for (const auto &frame : TrevanelResource::share().frames()) {
        auto *cell = new DVDFrameResourceItemView(m_framesListView);
        cell->setDelegate([this](DVDFrameResourceItemView *view) { selectDVDFrameResourceView(view); });
        cell->setName(frame->name());
        cell->setImage(frame->frameImage());
        m_framesListView->addCell(cell);
    }
    // The width left for cells inside the scroll area: with a 15 px scroll bar and a 1 px frame
    // that is 220 − 15 − 2 = 203.
    const double width = m_framesScroll->width() - m_framesScroll->verticalScrollBar()->sizeHint().width() -
                         2 * m_framesScroll->frameWidth();
    m_framesListView->layoutCells(width, m_framesScroll->height() - 2 * m_framesScroll->frameWidth());
}

void ExportDVDMenuEditCtrl::loadItemSelectedFrameResource()
{
    const auto item = p_item();
    // No item, no frame on it, or a frame with no name leaves every cell unselected.
    const QString chosen = item && item->frameResource ? item->frameResource->name() : QString();
    for (DVDFrameResourceItemView *cell : m_framesListView->cells())
        cell->setIsSelected(!chosen.isEmpty() && cell->name() == chosen);
}

void ExportDVDMenuEditCtrl::selectDVDFrameResourceView(DVDFrameResourceItemView *view)
{
    const auto item = p_item();
    if (!item || !view)
        return;
    // Cells are matched to resources by name, and the first resource with that name is used; if
    // none matches, the item keeps the frame it had.
    for (const auto &frame : TrevanelResource::share().frames()) {
        if (frame->name() == view->name()) {
            item->frameResource = frame;
            break;
        }
    }
    // Re-marks the cells so that only the chosen one shows as selected.
    loadItemSelectedFrameResource();
    m_menuEditView->loadDVDDisplayCache();
}

void ExportDVDMenuEditCtrl::hasShadowBtnAction()
{
    // Each shadow action writes one field and then reloads the pane, which also enables or
    // disables controls and repaints.
    if (const auto item = p_item())
        item->hasShadow = m_hasShadowBtn->isChecked();
    loadShadowSettings();
}

void ExportDVDMenuEditCtrl::shadowColorBtnAction()
{
    if (const auto item = p_item())
        item->shadowColor = m_shadowColorBtn->color();
    loadShadowSettings();
}

void ExportDVDMenuEditCtrl::shadowWidthBtnAction()
{
    if (const auto item = p_item())
        item->shadowWidth = m_shadowWidthBtn->currentText().toDouble();
    loadShadowSettings();
}

void ExportDVDMenuEditCtrl::shadowPointXBtnAction()
{
    // Offsets are stored as whole numbers, since the slider only holds integers.
    if (const auto item = p_item())
        item->shadowOffset.setWidth(m_shadowPointXBtn->value());
    loadShadowSettings();
}

void ExportDVDMenuEditCtrl::shadowPointYBtnAction()
{
    if (const auto item = p_item())
        item->shadowOffset.setHeight(m_shadowPointYBtn->value());
    loadShadowSettings();
}

namespace {

// A typed number goes to the slider when it can be read and lies in its range.
void typedToSlider(QLineEdit *field, QSlider *slider, double scale = 1.0)
{
    // " 7 " reads as 7; "12" is outside -10 to 10 and is ignored, and so is text that is not a
    // number, leaving the slider as it was.
    bool ok = false;
    const double value = field->text().trimmed().toDouble(&ok) * scale;
    if (ok && value >= slider->minimum() && value <= slider->maximum())
        setSlider(slider, value);
}

} // namespace

void ExportDVDMenuEditCtrl::shadowPointXLabelAction()
{
    // The action runs even when the typed number was rejected; it writes the slider's value and
    // the reload puts that value back in the field, so a bad entry reverts.
    typedToSlider(m_shadowPointXLable, m_shadowPointXBtn);
    shadowPointXBtnAction();
}

void ExportDVDMenuEditCtrl::shadowPointYLabelAction()
{
    typedToSlider(m_shadowPointYLable, m_shadowPointYBtn);
    shadowPointYBtnAction();
}

void ExportDVDMenuEditCtrl::menuItemZoomBtnAction()
{
    // The slider's fraction of the menu height, for example 50 → 0.5, is passed to zoomFrame with
    // the item's current frame.
    if (const auto item = p_item())
        item->frame = DVDMenuCanvasGeometry::zoomFrame(item->frame, m_menuItemZoomBtn->value() / kZoomScale, p_menuHeight());
    loadMenuItemImageSettings();
}

void ExportDVDMenuEditCtrl::menuItemAddBorderBtnAction()
{
    if (const auto item = p_item())
        item->hasBorder = m_menuItemAddBoderBtn->isChecked();
    loadMenuItemImageSettings();
}

void ExportDVDMenuEditCtrl::menuItemImageModeAction()
{
    if (const auto item = p_item())
        item->useLocalImage = m_menuItemImageModeBtn->checkedId() != 0;
    loadMenuItemImageSettings();
}

void ExportDVDMenuEditCtrl::menuItemImageEditAction(const QImage &image)
{
    const auto item = p_item();
    // A null image is ignored and the item keeps its picture.
    if (item && !image.isNull()) {
        item->localImage = image;
        // A file still being read no longer replaces it.
        m_pictureRead.drop();
        p_tellLoadingPicture();
    }
    loadMenuItemImageSettings();
}

// The field follows the slider at once, but the frame render waits for the debounce timer.
void ExportDVDMenuEditCtrl::menuItemImageTimeBtnAction()
{
    if (const auto item = p_item()) {
        // Milliseconds to seconds: 2500 becomes 2.5.
        item->videoImageTime = m_menuItemImageTimeBtn->value() / kTimeScale;
        m_menuItemImageTimeLabel->setText(DVDTimeText::hundredthsStrFromSecond(item->videoImageTime));
    }
    m_reloadTimer->start();
    // The waiting timer counts as loading in isLoadingPicture, so listeners are told right away.
    p_tellLoadingPicture();
}

void ExportDVDMenuEditCtrl::menuItemImageTimeLabelAction()
{
    const auto seconds = DVDTimeText::secondsFromText(m_menuItemImageTimeLabel->text());
    // Rounded to whole milliseconds, 3.2504 s becomes 3250; -1 is only a filler used when no time
    // could be read.
    const double value = seconds ? std::round(*seconds * kTimeScale) : -1;
    // A time that can be read and fits the slider moves it and goes through the slider's action;
    // anything else reloads the pane, which puts the item's time back in the field.
    if (seconds && value >= m_menuItemImageTimeBtn->minimum() && value <= m_menuItemImageTimeBtn->maximum()) {
        setSlider(m_menuItemImageTimeBtn, value);
        menuItemImageTimeBtnAction();
    } else {
        loadMenuItemImageSettings();
    }
}

void ExportDVDMenuEditCtrl::menuItemLocalImageChoose()
{
    // An empty result, as when the panel is cancelled or not set, does nothing.
    const QString path = m_openPanel ? m_openPanel(m_window) : QString();
    if (!path.isEmpty())
        menuItemLocalImageFiles({path});
}

void ExportDVDMenuEditCtrl::menuItemLocalImageFiles(const QStringList &paths)
{
    const auto item = p_item();
    // Without a selected item, dropped or chosen files are ignored.
    if (!item || paths.isEmpty())
        return;
    // Headers alone on the window's thread: the first file that is a picture is read on the pool.
    const auto picture = std::find_if(paths.begin(), paths.end(),
                                      [](const QString &path) { return PhotoReader::uprightSize(path).width() > 1; });
    if (picture == paths.end()) {
        // The alert names the first file given, even when several were dropped.
        p_alert(QStringLiteral("“%1” cannot be the button's picture: it is not a picture that can be read.")
                    .arg(QFileInfo(paths.first()).fileName()),
                {});
        return;
    }
    // A picture chosen meanwhile brings its own.
    using Read = std::pair<QImage, QString>;
    m_pictureRead.start(
        [path = *picture, reader = m_pictureReader] {
            Read read;
            read.first = reader(path, &read.second);
            return read;
        },
        [this, item, path = *picture](HLLatestJob<Read>::Outcome read) {
            // A job that produced no result is treated as an empty image, with the job's error as
            // the reason.
            const auto [image, why] = read.result.value_or(Read(QImage(), read.error));
            p_pictureRead(item, path, image, why);
        });
    p_tellLoadingPicture();
}

void ExportDVDMenuEditCtrl::p_pictureRead(const std::shared_ptr<DVDMenuItemEditObject> &item, const QString &path,
                                          const QImage &picture, const QString &why)
{
    // Only a picture at least 1 px wide replaces the item's picture; otherwise it keeps the one it
    // had.
    if (picture.width() >= 1)
        item->localImage = picture;
    p_tellLoadingPicture();
    // The controls are reloaded before the alert so the window is current while the modal alert is
    // open.
    loadMenuItemImageSettings();
    if (picture.width() < 1)
        p_alert(QStringLiteral("“%1” cannot be the button's picture; the button keeps the picture it had.")
                    .arg(QFileInfo(path).fileName()),
                hlReasonOfFileSentence(why, path));
}

bool ExportDVDMenuEditCtrl::isLoadingPicture() const
{
    // Loading lasts while a file read or a frame render is pending, or while the debounce timer is
    // still waiting to start a render.
    return m_pictureRead.isPending() || m_reload.isPending() || m_reloadTimer->isActive();
}

void ExportDVDMenuEditCtrl::p_tellLoadingPicture()
{
    // Listeners are told only that the state may have changed; they call isLoadingPicture to learn
    // what it is.
    if (m_loadingPictureChanged)
        m_loadingPictureChanged();
}

void ExportDVDMenuEditCtrl::p_alert(const QString &text, const QString &detail)
{
    // A modal warning over the dialog, with the detail as its smaller informative text; it returns
    // once dismissed.
    HLAlert alert(QMessageBox::Warning, QStringLiteral("Edit DVD Menu"), text, QMessageBox::Ok, m_window);
    alert.setInformation(detail);
    alert.exec();
}

void ExportDVDMenuEditCtrl::loadMenuItemVideoImageForMenuEditHelper()
{
    // Calls that arrive during a render are folded into one flag, so at most one further render
    // follows however many times the time changed.
    if (m_reload.isPending()) {
        // One at a time: the one running now is followed by one more for the latest time.
        m_reloadQueued = true;
        return;
    }
    m_reloadQueued = false;
    // The render is for the time on the menu's dvdItem; without a delegate nothing starts and
    // nothing is queued.
    if (m_dvdDelegate)
        m_reload.start(m_dvdDelegate(dvdMenuEdit()->dvdItem->videoImageTime),
                       [this](HLLatestJob<QImage>::Outcome rendered) { p_frameRendered(std::move(rendered)); });
    p_tellLoadingPicture();
}

void ExportDVDMenuEditCtrl::p_frameRendered(HLLatestJob<QImage>::Outcome rendered)
{
    // The export that needs the slideshow's pictures reports why they cannot be made.
    if (!rendered.result)
        qCWarning(hlLog) << "no picture for the menu's button:" << rendered.error;
    else if (!rendered.result->isNull())
        dvdMenuEdit()->dvdItem->setVideoImage(*rendered.result);
    loadMenuItemImageSettings();
    // The queued render starts once this one is done; it tells listeners itself, so they are told
    // only when nothing more follows.
    if (m_reloadQueued)
        loadMenuItemVideoImageForMenuEditHelper();
    else
        p_tellLoadingPicture();
}

void ExportDVDMenuEditCtrl::itemTextStringChangeAction()
{
    // Each text action writes one field of the item's text and then reloads the text pane.
    if (const auto item = p_item())
        item->text->textString = m_itemTextStringLabel->text();
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextFontNameChangeAction()
{
    if (const auto item = p_item()) {
        item->text->textFontName = m_itemTextFontNameBtn->currentText();
        // Changing the font also stores the slider's size, which is never below the slider's
        // minimum of 1.
        item->text->textFontSize = std::max(m_itemTextFontSizeBtn->value(), m_itemTextFontSizeBtn->minimum());
    }
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextFontSizeChangeBtnAction()
{
    // The size slider shares the font action, which stores both the face named in the list and the
    // size.
    itemTextFontNameChangeAction();
}

void ExportDVDMenuEditCtrl::itemTextFontSizeChangeLabelAction()
{
    bool ok = false;
    // Only a whole number from 1 to 300 moves the slider; anything else is ignored.
    const int value = m_itemTextFontSizeLabel->text().trimmed().toInt(&ok);
    if (ok && value >= m_itemTextFontSizeBtn->minimum() && value <= m_itemTextFontSizeBtn->maximum())
        setSlider(m_itemTextFontSizeBtn, value);
    // Runs either way, so a rejected entry is replaced by the current size when the pane reloads.
    itemTextFontSizeChangeBtnAction();
}

void ExportDVDMenuEditCtrl::itemTextFontColorModeChangeAction()
{
    if (const auto item = p_item())
        item->text->textFillType = m_itemTextColorModeBtn->currentIndex() == 0 ? 0 : 1;
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextFontColorBtnAction()
{
    if (const auto item = p_item())
        item->text->textColor = m_itemTextColorBtn->color();
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextFontEndColorBtnAction()
{
    if (const auto item = p_item())
        item->text->textGradientColor = m_itemTextEndColorBtn->color();
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextHasOutlineBtnAction()
{
    if (const auto item = p_item())
        item->text->hasOutline = m_hasTextOutlineBtn->isChecked();
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextOutlineColorBtnAction()
{
    if (const auto item = p_item())
        item->text->textOutlineColor = m_itemTextOutlineColorBtn->color();
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextOutlineWidthBtnAction()
{
    if (const auto item = p_item())
        item->text->outlineWidth = float(m_itemTextOutlineWidthBtn->value());
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextHasBgBtnAction()
{
    if (const auto item = p_item())
        item->text->backgroundType = m_hasTextBgBtn->isChecked() ? 1 : 0;
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextBgColorBtnAction()
{
    if (const auto item = p_item())
        item->text->backgroundColor = m_itemTextBgColorBtn->color();
    loadMenuItemTextSettings();
}

void ExportDVDMenuEditCtrl::itemTextBgRoundBtnAction()
{
    if (const auto item = p_item())
        item->text->backgroundRadius = float(m_itemTextBgRoundBtn->value() / kRoundScale);
    loadMenuItemTextSettings();
}
