/*
 * The DVD tab of the export window. Its page stays empty until p_build runs; p_build then makes
 * the disc and menu panes, the menu model and the burner search, and fills them from the export's
 * slideshow if one arrived earlier. Slow work runs on the pool through HLLatestJob: rendering the
 * menu button's movie frame, reading a background photo and listing burners. While any of these is
 * pending, or the menu editor is still loading a picture, a Start press is kept in m_startWaiting
 * and replayed by p_startWhenPrepared once all have ended. dvdStartBurn collects the controls and
 * the menu model through getDVDObj, then p_handOver passes a burn flow or a file output flow to
 * the export window. Every alert and panel first drops a waiting Start.
 */
#include "dvd/ui/ExportDVDWndCtrl.h"

#include "dvd/ui/ExportBottomView.h"
#include "widgets/PlayModeBgView.h"

#include "dvd/DVDDiscName.h"
#include "dvd/DVDExportTabRules.h"
#include "dvd/DVDFuncLib.h"
#include "dvd/DVDMenuEditObject.h"
#include "dvd/DVDMenuItemEditObject.h"
#include "dvd/DVDOutputJob.h"
#include "dvd/DVDProjectAssembly.h"
#include "dvd/EffectTextImage.h"
#include "dvd/ui/BackgroundMusicWindowController.h"
#include "dvd/ui/DVDBurnFlow.h"
#include "dvd/ui/DVDBurnQuestionDialogs.h"
#include "dvd/ui/DVDFileOutputFlow.h"
#include "dvd/ui/ExportDVDMenuEditCtrl.h"
#include "export/VETimelineExportMovie.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/ExportWndCtrl.h"
#include "export/ui/FileManagerReveal.h"
#include "Frameworks/Korvane/ZKSegmentMovie.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Frameworks/Korvane/MovieSource.h"
#include "Frameworks/Trevanel/DVDBurn.h"
#include "Frameworks/Trevanel/DVDBurnDevice.h"
#include "Frameworks/Trevanel/DVDBurnNotification.h"
#include "widgets/HLNamedImage.h"
#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLFileReason.h"
#include "Platform/Foundation/HLLog.h"
#include "Platform/Imaging/PhotoReader.h"
#include "widgets/HLAlert.h"
#include "widgets/HLFilePanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

namespace {

// The chooser and reveal items are always the last two of a file pop-up, and the handlers find
// them by position (count - 2 and count - 1), not by their text.
const QString kChooseItem = QStringLiteral("Choose…");
const QString kShowItem = QStringLiteral("Show in File Manager");
// The file a pop-up item stands for.
constexpr int kPathRole = Qt::UserRole;
// Used for both the dark ground and the label on it; the menu picture is scaled to fit inside it,
// keeping its aspect.
const QSize kPreviewSize(320, 240);
// A background photo is cut to the menu's shape and drawn at most at 720 × 576 (and twice that
// in the editor): more of it is never seen.
const QSize kMenuBgLimit(2048, 2048);

// Right-aligned, so captions in the grids' first column end flush against their controls.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A pop-up of files: item 0 none, then the files, then the chooser and the reveal items.
QComboBox *filePopUp(const QString &none, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // Item 0 carries no path data, so findData never matches it; p_selectPath goes to index 0
    // directly for an empty path.
    box->addItem(none);
    box->addItem(kChooseItem);
    box->addItem(kShowItem);
    box->setMinimumWidth(190);
    return box;
}

// Only ISO gets "iso"; every other type gets "dvdmedia", so callers use it only for the image and
// package outputs.
QString outputSuffix(ExportDVDWndCtrl::OutputType type)
{
    return type == ExportDVDWndCtrl::BurnToISO ? QStringLiteral("iso") : QStringLiteral("dvdmedia");
}

// The folder output picks a directory. Every other type gets a save panel filtered to its suffix,
// with fileName preselected. Cancelling, or accepting with nothing selected, returns an empty
// string, which dvdStartBurn treats as no export.
QString defaultOutputPanel(QWidget *window, ExportDVDWndCtrl::OutputType type, const QString &fileName)
{
    HLFilePanel panel(window, HLFilePanel::Save, QStringLiteral("Export DVD"));
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    if (type == ExportDVDWndCtrl::BurnToFolder) {
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly);
    } else {
        const QString suffix = outputSuffix(type);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setNameFilter(QStringLiteral("*.%1").arg(suffix));
        panel.setDefaultSuffix(suffix);
        panel.selectFile(fileName);
    }
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().first();
}

} // namespace

// The burners' lister, shared with the searches on the pool. The tab forgets it when it goes: a
// search that starts later lists nothing, and one under way ends on its own (the listing owns
// what it uses), the window not waiting for it.
struct ExportDVDWndCtrl::BurnerLister
{
    std::mutex lock;
    DeviceList devices;

    // The function is copied under the lock and called outside it. A long listing therefore never
    // holds the lock, forget() never waits for it, and the copy keeps the listing alive until it
    // returns. Once the lister has been forgotten, the result is an empty Devices.
    Devices list()
    {
        DeviceList listing;
        {
            std::lock_guard hold(lock);
            listing = devices;
        }
        return listing ? listing() : Devices();
    }
    void forget()
    {
        std::lock_guard hold(lock);
        devices = nullptr;
    }
};

// The output panel, file opener, revealer and background reader start as their default functions
// and are kept as callables. m_progressCtrl points at the export window's own progress controller.
ExportDVDWndCtrl::ExportDVDWndCtrl(ExportWndCtrl &exportWindow, DeviceList devices)
    : m_exportWindow(&exportWindow), m_progressCtrl(&exportWindow.progressCtrl()), m_outputPanel(&defaultOutputPanel),
      m_openPanel(&HLFilePanel::openFile),
      m_revealer(&FileManagerReveal::reveal),
      // Upright, as the photo shows elsewhere, and no larger than a menu can use.
      m_backgroundReader([](const QString &path, QString *why) { return PhotoReader::load(path, kMenuBgLimit, why); })
{
    m_dvdBurn = std::make_shared<DVDBurn>();
    // Without a device list from the caller, the drives are asked of this tab's DVDBurn. The
    // lambda holds its own shared_ptr to it, so a listing still running on the pool keeps the
    // burner alive.
    if (!devices)
        devices = [burn = m_dvdBurn] { return burn->devices(); };
    m_burnerLister = std::make_shared<BurnerLister>();
    m_burnerLister->devices = std::move(devices);
    // An empty page until the user first switches to it: the export window opens on its video
    // tab without the DVD tab's cost.
    m_dvdExportView = new QWidget;
    m_dvdExportView->setObjectName(QStringLiteral("ExportDVDWndCtrl"));
    // The second callback receives each export's slideshow, through exportMovie. The third builds
    // the page.
    exportWindow.setDvdExportView(
        m_dvdExportView, [this](const std::shared_ptr<VETimelineExportMovie> &movie) { exportMovie(movie); },
        [this] { p_build(); });
    // Closing the export window drops a Start that is waiting, so it cannot fire after the window
    // has gone.
    connect(exportWindow.window(), &QDialog::finished, this, [this] { p_forgetWaitingStart(); });
}

ExportDVDWndCtrl::~ExportDVDWndCtrl()
{
    // Searches for burners that start from now on list nothing.
    m_burnerLister->forget();
    // The menu editor's window, on this tab's page, goes with the tab.
    m_exportDVDMenuEditCtrl.reset();
    // The export window no longer tells this tab of exports, nor shows its page.
    if (m_exportWindow)
        m_exportWindow->setDvdExportView(nullptr);
}

void ExportDVDWndCtrl::p_build()
{
    // m_dvdMenuEdit doubles as the built flag: it is set only below, so a second call does
    // nothing.
    if (m_dvdMenuEdit)
        return;
    // The view comes first. The device list fills its burner pop-up, and setTitleText reads its
    // name field.
    p_makeView();
    m_dvdDeviceNotification = std::make_unique<DVDBurnNotification>();
    // A drive that appears or goes starts a new listing, and only the latest listing's result is
    // kept.
    m_dvdDeviceNotification->setDelegate([this] { devicesDidChanged(); });
    loadDVDDevices();

    m_dvdMenuEdit = std::make_shared<DVDMenuEditObject>();
    m_dvdMenuEdit->setTitleText(dvdNameString());
    // Connected only after the model exists, because the handler writes the name into
    // m_dvdMenuEdit.
    connect(m_dvdNameLabel, &QLineEdit::textChanged, this, [this] { dvdNameChangeAction(); });
    m_backgroundMusicWindowCtrl = std::make_unique<BackgroundMusicWindowController>(m_dvdExportView);
    // An empty path means the built-in picture. It is read on the pool too, and the preview stays
    // undrawn until it arrives.
    loadDVDMenuBgImage(QString());

    // The export under way when the window opened on its video tab sets up the menu, as any
    // export does; without one, the defaults.
    if (m_timeline_movie) {
        p_showMovie(m_timeline_movie);
        return;
    }
    // No slideshow yet: the default standard, the menu shaped to the default aspect, and the menu
    // controls enabled to match the checkbox.
    loadDefaultDVDStandard();
    loadDVDMenuEditView();
    loadDVDMenuEditState();
}

void ExportDVDWndCtrl::p_makeView()
{
    auto *panes = new QHBoxLayout;
    panes->setContentsMargins(24, 20, 24, 16);
    panes->setSpacing(24);
    panes->addWidget(p_makeDiscPane(), 0, Qt::AlignTop);
    panes->addWidget(p_makeMenuPane(), 1, Qt::AlignTop);

    auto *bottom = new ExportBottomView(m_dvdExportView);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 10, 16, 10);
    bottomLayout->addStretch(1);
    m_dvdStartBurnBtn = new QPushButton(QStringLiteral("Start"), bottom);
    // Not an auto-default button, so pressing Return in a field of the dialog does not start an
    // export.
    m_dvdStartBurnBtn->setAutoDefault(false);
    bottomLayout->addWidget(m_dvdStartBurnBtn);
    connect(m_dvdStartBurnBtn, &QPushButton::clicked, this, [this] { dvdStartBurn(); });

    auto *layout = new QVBoxLayout(m_dvdExportView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(panes, 1);
    layout->addWidget(bottom);
    // The names the controls are found by (tests, screenshots).
    const std::pair<QWidget *, const char *> named[] = {
        {m_dvdNameLabel, "dvdNameLabel"},
        {m_aspectWide, "dvdAspectWideBtn"},
        {m_aspectStandard, "dvdAspectStandardBtn"},
        {m_ntsc, "dvdNTSCBtn"},
        {m_pal, "dvdPALBtn"},
        {m_dvdBitrateBtn, "dvdBitrateBtn"},
        {m_dvdSizeLabel, "dvdSizeLabel"},
        {m_dvdAutoPlayBtn, "dvdAutoPlayBtn"},
        {m_dvdLoopMovieBtn, "dvdLoopMovieBtn"},
        {m_exportDvdTypeBtn, "exportDvdTypeBtn"},
        {m_exportDvdBurnDeviceBtn, "exportDvdBurnDeviceBtn"},
        {m_dvdAddMenuBtn, "dvdAddMenuBtn"},
        {m_dvdMenuLengthBtn, "dvdMenuLengthBtn"},
        {m_dvdMenuMusicBtn, "dvdMenuMusicBtn"},
        {m_dvdMenuMusicEditBtn, "dvdMenuMusicEditBtn"},
        {m_dvdMenuImageBtn, "dvdMenuImageBtn"},
        {m_dvdAddMenuTextBtn, "dvdAddMenuTextBtn"},
        {m_titlePicture, "dvdMenuPictureModeBtn"},
        {m_titleText, "dvdMenuTextModeBtn"},
        {m_dvdMenuEditPreviewBtn, "dvdMenuEditPreviewBtn"},
        {m_dvdMenuEditPreviewView, "dvdMenuEditPreviewView"},
        {m_dvdStartBurnBtn, "dvdStartBurnBtn"},
    };
    // Every widget in the table must already have been made by the two pane builders; a null entry
    // would be dereferenced here.
    for (const auto &[widget, name] : named)
        widget->setObjectName(QLatin1String(name));
}

QWidget *ExportDVDWndCtrl::p_makeDiscPane()
{
    auto *pane = new QGroupBox(QStringLiteral("Disc"), m_dvdExportView);
    auto *grid = new QGridLayout(pane);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    m_dvdNameLabel = new QLineEdit(QStringLiteral("My DVD"), pane);
    m_aspectWide = new QRadioButton(QStringLiteral("16:9"), pane);
    m_aspectStandard = new QRadioButton(QStringLiteral("4:3"), pane);
    m_dvdAspectBtn = new QButtonGroup(pane);
    // Ids matter: isExportDVD16_9 tests for id 0, and isExportDVDNTSC tests for id 0 in the
    // standard group. No standard is checked here; loadDefaultDVDStandard checks one.
    m_dvdAspectBtn->addButton(m_aspectWide, 0);
    m_dvdAspectBtn->addButton(m_aspectStandard, 1);
    m_aspectWide->setChecked(true);
    m_ntsc = new QRadioButton(QStringLiteral("NTSC"), pane);
    m_pal = new QRadioButton(QStringLiteral("PAL"), pane);
    m_dvdStandardBtn = new QButtonGroup(pane);
    m_dvdStandardBtn->addButton(m_ntsc, 0);
    m_dvdStandardBtn->addButton(m_pal, 1);
    m_dvdBitrateBtn = new QSlider(Qt::Horizontal, pane);
    // The values are kbps: 500 to 8000, starting at 6000. exportDVDBitrate returns the slider
    // value unchanged.
    m_dvdBitrateBtn->setRange(500, 8000);
    m_dvdBitrateBtn->setValue(6000);
    m_dvdBitrateBtn->setMinimumWidth(180);
    m_dvdBitrateLabel = new QLabel(pane);
    m_dvdBitrateLabel->setMinimumWidth(80);
    m_dvdSizeLabel = new QLabel(pane);
    m_dvdAutoPlayBtn = new QCheckBox(QStringLiteral("Play at once when inserted"), pane);
    m_dvdLoopMovieBtn = new QCheckBox(QStringLiteral("Loop the slideshow"), pane);
    m_exportDvdTypeBtn = new QComboBox(pane);
    // outputType returns the raw index. The separator at index 1 shifts the three file outputs to
    // 2 (ISO), 3 (package) and 4 (folder), and dvdStartBurn casts that index to OutputType.
    m_exportDvdTypeBtn->addItem(QStringLiteral("Burn to Disc"));
    m_exportDvdTypeBtn->insertSeparator(1);
    m_exportDvdTypeBtn->addItem(QStringLiteral("ISO Image"));
    m_exportDvdTypeBtn->addItem(QStringLiteral("DVD Package (.dvdmedia)"));
    m_exportDvdTypeBtn->addItem(QStringLiteral("DVD-Video Folder"));
    // The row is shown or hidden as one unit by exportDvdTypeBtnAction; its caption is handled
    // separately by the lambda below.
    m_burnerRow = new QWidget(pane);
    auto *burner = new QHBoxLayout(m_burnerRow);
    burner->setContentsMargins(0, 0, 0, 0);
    m_exportDvdBurnDeviceBtn = new QComboBox(m_burnerRow);
    m_exportDvdBurnDeviceBtn->setMinimumWidth(200);
    burner->addWidget(m_exportDvdBurnDeviceBtn);
    burner->addStretch(1);

    int row = 0;
    grid->addWidget(caption(QStringLiteral("Name:"), pane), row, 0);
    grid->addWidget(m_dvdNameLabel, row++, 1);
    grid->addWidget(caption(QStringLiteral("Aspect:"), pane), row, 0);
    auto *aspect = new QHBoxLayout;
    aspect->addWidget(m_aspectWide);
    aspect->addWidget(m_aspectStandard);
    aspect->addStretch(1);
    grid->addLayout(aspect, row++, 1);
    grid->addWidget(caption(QStringLiteral("Standard:"), pane), row, 0);
    auto *standard = new QHBoxLayout;
    standard->addWidget(m_ntsc);
    standard->addWidget(m_pal);
    standard->addStretch(1);
    grid->addLayout(standard, row++, 1);
    grid->addWidget(caption(QStringLiteral("Bit rate:"), pane), row, 0);
    auto *bitrate = new QHBoxLayout;
    bitrate->addWidget(m_dvdBitrateBtn, 1);
    bitrate->addWidget(m_dvdBitrateLabel);
    grid->addLayout(bitrate, row++, 1);
    grid->addWidget(caption(QStringLiteral("Estimated size:"), pane), row, 0);
    grid->addWidget(m_dvdSizeLabel, row++, 1);
    grid->addWidget(m_dvdAutoPlayBtn, row++, 1);
    grid->addWidget(m_dvdLoopMovieBtn, row++, 1);
    grid->addWidget(caption(QStringLiteral("Output:"), pane), row, 0);
    grid->addWidget(m_exportDvdTypeBtn, row++, 1, Qt::AlignLeft);
    auto *burnerCaption = caption(QStringLiteral("Burner:"), pane);
    grid->addWidget(burnerCaption, row, 0);
    grid->addWidget(m_burnerRow, row++, 1);
    grid->setRowStretch(row, 1);
    // The burner's row goes with its caption.
    connect(m_exportDvdTypeBtn, &QComboBox::currentIndexChanged, burnerCaption,
            [this, burnerCaption] { burnerCaption->setVisible(isBurnToDevice()); });

    connect(m_dvdAspectBtn, &QButtonGroup::idClicked, this, [this] { dvdAspectBtnAction(); });
    connect(m_dvdBitrateBtn, &QSlider::valueChanged, this, [this] { dvdBirtateBtnAction(); });
    connect(m_exportDvdTypeBtn, &QComboBox::currentIndexChanged, this, [this] { exportDvdTypeBtnAction(); });
    // activated fires only on a user pick. p_devicesLoaded refills the pop-up with its signals
    // blocked and calls dvdDeviceAction itself.
    connect(m_exportDvdBurnDeviceBtn, &QComboBox::activated, this, [this] { dvdDeviceAction(); });
    // setValue ran before the connection, so the first label text is set here rather than by the
    // handler.
    m_dvdBitrateLabel->setText(QStringLiteral("%1 kbps").arg(m_dvdBitrateBtn->value()));
    return pane;
}

QWidget *ExportDVDWndCtrl::p_makeMenuPane()
{
    auto *pane = new QGroupBox(QStringLiteral("Menu"), m_dvdExportView);
    auto *grid = new QGridLayout(pane);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    m_dvdAddMenuBtn = new QCheckBox(QStringLiteral("Make a menu"), pane);
    m_dvdAddMenuBtn->setChecked(true);
    m_dvdMenuLengthBtn = new QComboBox(pane);
    // The item data is the length in seconds, with 0 meaning as long as the music;
    // exportDVDMenuLength passes it on. Index 2 selects 10 s by default.
    m_dvdMenuLengthBtn->addItem(QStringLiteral("As long as the music"), 0);
    for (int seconds : {5, 10, 15, 20, 30, 60})
        m_dvdMenuLengthBtn->addItem(QStringLiteral("%1 s").arg(seconds), seconds);
    m_dvdMenuLengthBtn->setCurrentIndex(2);
    m_dvdMenuMusicBtn = filePopUp(QStringLiteral("No music"), pane);
    m_dvdMenuMusicEditBtn = new QPushButton(QStringLiteral("Edit…"), pane);
    m_dvdMenuImageBtn = filePopUp(QStringLiteral("Built-in picture"), pane);
    m_dvdAddMenuTextBtn = new QCheckBox(QStringLiteral("Show the disc name"), pane);
    m_titlePicture = new QRadioButton(QStringLiteral("Picture"), pane);
    m_titleText = new QRadioButton(QStringLiteral("Text"), pane);
    m_dvdMenuTitleModeBtn = new QButtonGroup(pane);
    m_dvdMenuTitleModeBtn->addButton(m_titlePicture, 0);
    m_dvdMenuTitleModeBtn->addButton(m_titleText, 1);
    m_titlePicture->setChecked(true);
    m_dvdMenuEditPreviewBtn = new QPushButton(QStringLiteral("Edit Menu…"), pane);
    // The menu as a player would show it, on the player's dark ground.
    auto *previewGround = new PlayModeBgView(pane);
    previewGround->setFixedSize(kPreviewSize);
    m_dvdMenuEditPreviewView = new QLabel(previewGround);
    m_dvdMenuEditPreviewView->setFixedSize(kPreviewSize);
    m_dvdMenuEditPreviewView->setAlignment(Qt::AlignCenter);
    // Clicks on the picture fall through to the dark ground beneath it.
    m_dvdMenuEditPreviewView->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QPushButton *button : {m_dvdMenuMusicEditBtn, m_dvdMenuEditPreviewBtn})
        button->setAutoDefault(false);

    int row = 0;
    grid->addWidget(m_dvdAddMenuBtn, row++, 1);
    grid->addWidget(caption(QStringLiteral("Length:"), pane), row, 0);
    grid->addWidget(m_dvdMenuLengthBtn, row++, 1, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("Music:"), pane), row, 0);
    auto *music = new QHBoxLayout;
    music->addWidget(m_dvdMenuMusicBtn);
    music->addWidget(m_dvdMenuMusicEditBtn);
    music->addStretch(1);
    grid->addLayout(music, row++, 1);
    grid->addWidget(caption(QStringLiteral("Background:"), pane), row, 0);
    grid->addWidget(m_dvdMenuImageBtn, row++, 1, Qt::AlignLeft);
    grid->addWidget(m_dvdAddMenuTextBtn, row++, 1);
    grid->addWidget(caption(QStringLiteral("Play button:"), pane), row, 0);
    auto *mode = new QHBoxLayout;
    mode->addWidget(m_titlePicture);
    mode->addWidget(m_titleText);
    mode->addStretch(1);
    mode->addWidget(m_dvdMenuEditPreviewBtn);
    grid->addLayout(mode, row++, 1);
    grid->addWidget(previewGround, row++, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    // clicked and activated report only user actions, so the programmatic selections made
    // elsewhere do not re-enter these handlers.
    connect(m_dvdAddMenuBtn, &QCheckBox::clicked, this, [this] { dvdAddMenuBtnAction(); });
    connect(m_dvdMenuLengthBtn, &QComboBox::activated, this, [this] { dvdMenuLengthChangeAction(); });
    connect(m_dvdMenuMusicBtn, &QComboBox::activated, this, [this] { dvdMenuMusicChangeAction(); });
    connect(m_dvdMenuMusicEditBtn, &QPushButton::clicked, this, [this] { dvdMenuMusicEditAction(); });
    connect(m_dvdMenuImageBtn, &QComboBox::activated, this, [this] { dvdMenuBgChangeAction(); });
    connect(m_dvdAddMenuTextBtn, &QCheckBox::clicked, this, [this] { dvdMenuAddTextAction(); });
    connect(m_dvdMenuTitleModeBtn, &QButtonGroup::idClicked, this, [this] { dvdMenuTitleModeChangeAction(); });
    connect(m_dvdMenuEditPreviewBtn, &QPushButton::clicked, this, [this] { dvdMenuFrameTitleEditAction(); });
    return pane;
}

QString ExportDVDWndCtrl::dvdNameString() const
{
    // Slashes and backslashes are removed, and an empty result falls back to the default. For
    // example, "a/b\c" gives "abc", and "//" gives "My DVD".
    QString name = m_dvdNameLabel->text();
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    return name.isEmpty() ? QStringLiteral("My DVD") : name;
}

int ExportDVDWndCtrl::outputType() const
{
    return m_exportDvdTypeBtn->currentIndex();
}

bool ExportDVDWndCtrl::isExportDVD16_9() const
{
    return m_dvdAspectBtn->checkedId() == 0;
}

bool ExportDVDWndCtrl::isExportDVDNTSC() const
{
    return m_dvdStandardBtn->checkedId() == 0;
}

bool ExportDVDWndCtrl::isExportDVDAutoPlay() const
{
    return m_dvdAutoPlayBtn->isChecked();
}

bool ExportDVDWndCtrl::isExportDVDLoopPlay() const
{
    return m_dvdLoopMovieBtn->isChecked();
}

bool ExportDVDWndCtrl::isExportDVDAddMenu() const
{
    return m_dvdAddMenuBtn->isChecked();
}

bool ExportDVDWndCtrl::isExportDVDMenuAddText() const
{
    return m_dvdAddMenuTextBtn->isChecked();
}

bool ExportDVDWndCtrl::isExportDVDMenuFrame() const
{
    return m_dvdMenuTitleModeBtn->checkedId() == 0;
}

int ExportDVDWndCtrl::exportDVDBitrate() const
{
    return m_dvdBitrateBtn->value();
}

double ExportDVDWndCtrl::exportDVDMenuLength() const
{
    // Without menu music, a duration of 0 is passed for the music.
    return DVDExportTabRules::exportDVDMenuLength(isExportDVDAddMenu(),
                                                  m_dvdMenuLengthBtn->currentData().toInt(),
                                                  m_menuAudio ? m_menuAudio->duration() : 0);
}

void ExportDVDWndCtrl::exportMovie(const std::shared_ptr<VETimelineExportMovie> &movie)
{
    // Kept even when the page is not built yet, and even when it is null; p_build shows the stored
    // slideshow later.
    m_timeline_movie = movie;
    // A tab not shown yet takes the slideshow when it is made.
    if (movie && m_dvdMenuEdit)
        p_showMovie(movie);
}

void ExportDVDWndCtrl::p_showMovie(const std::shared_ptr<VETimelineExportMovie> &movie)
{
    // Requires both the menu model and a non-null movie. The button's picture time is taken from
    // the movie's length, and its upper bound is that length in seconds.
    const auto &button = m_dvdMenuEdit->dvdItem;
    button->videoImageTime = DVDExportTabRules::menuItemPictureTime(movie->duration());
    button->videoImageMaxTime = zk_ff_time_to_double(movie->duration());
    (DVDExportTabRules::prefersWideAspect(movie->videoSize()) ? m_aspectWide : m_aspectStandard)->setChecked(true);
    // The last slideshow's picture goes at once; this one's comes when it is rendered.
    button->setVideoImage(QImage());
    p_loadMenuItemVideoImageLater(button->videoImageTime);
    loadExportDVDFileSize();
    // This resets the standard to the default, so each new slideshow overrides the user's earlier
    // pick.
    loadDefaultDVDStandard();
    // Runs after the aspect radio button has been set, so the menu takes the shape that suits the
    // video.
    loadDVDMenuEditView();
    loadDvdMenuEditPreviewView();
    loadDVDMenuEditState();
}

void ExportDVDWndCtrl::loadDefaultDVDStandard()
{
    (DVDFuncLib::isDefaultUseDVDNTSC() ? m_ntsc : m_pal)->setChecked(true);
}

void ExportDVDWndCtrl::loadExportDVDFileSize()
{
    // Without a slideshow, the estimate counts only the menu.
    const qint64 ticks = m_timeline_movie ? m_timeline_movie->duration() : 0;
    m_dvdSizeLabel->setText(DVDExportTabRules::sizeText(exportDVDBitrate(), ticks, exportDVDMenuLength()));
}

void ExportDVDWndCtrl::loadDVDMenuEditView()
{
    // The aspect type is 1 for 16:9 and 0 for 4:3.
    m_dvdMenuEdit->aspectType = isExportDVD16_9() ? 1 : 0;
    const QSizeF size = DVDFuncLib::menuSizeForAspectType(m_dvdMenuEdit->aspectType);
    // The buttons are moved only when the width changes by more than 1 unit. Calling this again
    // with the same aspect leaves positions the user set untouched.
    const bool reshaped = std::abs(size.width() - m_dvdMenuEdit->menuSize.width()) > 1.0;
    m_dvdMenuEdit->menuSize = size;
    if (reshaped)
        m_dvdMenuEdit->adjustItemsPosition();
}

namespace {

// The picture of movie at time seconds, one render at a time under renderLock.
QImage videoImageAt(std::mutex &renderLock, const std::shared_ptr<VETimelineExportMovie> &movie, double time)
{
    // One mutex, shared by every render of this tab and of the menu editor through its delegate,
    // so only one frame renders at a time. A null movie, or one with no image function, gives a
    // null image.
    std::lock_guard lock(renderLock);
    const auto getImage = movie ? movie->getImage() : VETimelineExportMovie::GetImage();
    return getImage ? getImage(HLMediaTime::fromSeconds(time)) : QImage();
}

} // namespace

std::function<QImage()> ExportDVDWndCtrl::menuItemVideoImageRender(double time) const
{
    // The lambda holds its own shared_ptr to the lock and to the movie, plus the time, and no
    // pointer to the tab. It may run on the pool after m_timeline_movie has been replaced.
    return [renderLock = m_videoImageLock, movie = m_timeline_movie, time] {
        return videoImageAt(*renderLock, movie, time);
    };
}

void ExportDVDWndCtrl::p_loadMenuItemVideoImageLater(double time)
{
    // The first frame of an export makes its copies of the project, which grows with the project:
    // rendered on the pool, the window shows meanwhile. Start waits for the picture the menu needs.
    m_videoImageRender.start(menuItemVideoImageRender(time), [this, time](HLLatestJob<QImage>::Outcome rendered) {
        // The export that needs the copies reports why they cannot be made.
        if (!rendered.result)
            qCWarning(hlLog) << "no picture for the menu's button:" << rendered.error;
        p_menuItemVideoImageLoaded(time, rendered.result.value_or(QImage()));
    });
    // Brings the Start button up to date now that a render is pending.
    p_updateStartButton();
}

void ExportDVDWndCtrl::p_menuItemVideoImageLoaded(double time, const QImage &picture)
{
    // Runs before the stale-time check: this render has ended either way, and a waiting Start may
    // now go.
    p_updateStartButton();
    const auto &button = m_dvdMenuEdit->dvdItem;
    // A time chosen in the menu editor meanwhile brings its own picture.
    if (button->videoImageTime != time)
        return;
    button->setVideoImage(picture);
    loadDvdMenuEditPreviewView();
}

void ExportDVDWndCtrl::loadDVDMenuBgImage(const QString &path)
{
    // A photo of many megapixels takes long to decode: on the pool, the window answering. A file
    // chosen meanwhile, or the same one read again, brings its own picture.
    m_dvdMenuBgImageReading = path;
    using Read = std::pair<QImage, QString>;
    m_dvdMenuBgImageRead.start(
        [path, reader = m_backgroundReader, builtIn = HLNamedImage::filePath(QStringLiteral("DefaultMenu001"))] {
            Read read;
            read.first = path.isEmpty() ? QImage(builtIn).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                        : reader(path, &read.second);
            return read;
        },
        [this, path](HLLatestJob<Read>::Outcome read) {
            // A job that failed outright is treated as an unreadable file, with the job's error as
            // the reason.
            const auto [picture, why] = read.result.value_or(Read(QImage(), read.error));
            p_menuBgImageLoaded(path, picture, why);
        });
    p_updateStartButton();
}

void ExportDVDWndCtrl::p_menuBgImageLoaded(const QString &path, const QImage &picture, const QString &why)
{
    p_updateStartButton();
    // Only a file can be rejected; an empty path is always taken as the built-in picture. A
    // rejected file leaves the menu's bgImage and m_dvdMenuBgImagePath unchanged.
    if (picture.width() < 1 && !path.isEmpty()) {
        // The picture the menu holds stays, in the menu, on the disc and in the pop-up.
        if (path != m_dvdMenuBgImagePath)
            p_forgetPath(m_dvdMenuImageBtn, path);
        loadDVDMenuBgImageBtnSelection();
        custom_run_alert_panel(
            QStringLiteral("“%1” cannot be the menu's background; the menu keeps the picture it had.")
                .arg(QFileInfo(path).fileName()),
            {QStringLiteral("OK")}, hlReasonOfFileSentence(why, path));
        return;
    }
    // The path is stored before the selection is reloaded, so the pop-up shows the new file once
    // no read is pending.
    m_dvdMenuBgImagePath = path;
    m_dvdMenuEdit->bgImage = picture;
    loadDVDMenuBgImageBtnSelection();
    loadDvdMenuEditPreviewView();
}

bool ExportDVDWndCtrl::isPreparing() const
{
    // A folder or an image needs no burner.
    return m_videoImageRender.isPending() || (m_deviceSearch.isPending() && isBurnToDevice()) ||
           m_dvdMenuBgImageRead.isPending() ||
           (m_exportDVDMenuEditCtrl && m_exportDVDMenuEditCtrl->isLoadingPicture());
}

void ExportDVDWndCtrl::p_updateStartButton()
{
    // Disabled only while a Start is waiting, which prevents a second press from queuing another.
    m_dvdStartBurnBtn->setEnabled(!m_startWaiting);
    if (m_startWaiting && !isPreparing())
        QMetaObject::invokeMethod(this, [this] { p_startWhenPrepared(); }, Qt::QueuedConnection);
}

void ExportDVDWndCtrl::p_startWhenPrepared()
{
    // Rechecked because the state can change between the queue and the call, and several calls may
    // have been queued.
    if (!m_startWaiting || isPreparing())
        return;
    // The queued call runs inside any window's loop: over another window (an alert, a panel) the
    // press is dropped, never piled on top of it.
    const QWidget *modal = QApplication::activeModalWidget();
    const bool windowOnTop = !modal || modal == m_dvdExportView->window();
    // Cleared before dvdStartBurn, so the call does not see a waiting press and queue itself
    // again.
    m_startWaiting = false;
    p_updateStartButton();
    if (windowOnTop)
        dvdStartBurn();
}

void ExportDVDWndCtrl::p_forgetWaitingStart()
{
    m_startWaiting = false;
    // The window's finished signal can arrive before p_build has made the button.
    if (m_dvdStartBurnBtn)
        p_updateStartButton();
}

void ExportDVDWndCtrl::loadDvdMenuEditPreviewView()
{
    // Drawn once the background has been read: a menu without one is never shown.
    if (m_dvdMenuEdit->bgImage.isNull())
        return;
    const QImage picture = m_dvdMenuEdit->getMenuEditDisplayImage();
    if (picture.isNull())
        return;
    m_dvdMenuEditPreviewView->setPixmap(QPixmap::fromImage(
        picture.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ExportDVDWndCtrl::loadDVDMenuEditState()
{
    const bool menu = isExportDVDAddMenu();
    for (QWidget *control : std::initializer_list<QWidget *>{m_dvdMenuLengthBtn, m_dvdMenuMusicBtn, m_dvdMenuImageBtn,
                                                             m_titlePicture, m_titleText, m_dvdMenuEditPreviewBtn,
                                                             m_dvdAddMenuTextBtn})
        control->setEnabled(menu);
    // The Edit button needs music to edit.
    m_dvdMenuMusicEditBtn->setEnabled(menu && m_menuAudio);
}

void ExportDVDWndCtrl::p_selectPath(QComboBox *box, const QString &path, const QString &fallbackTitle)
{
    // Blocked so that currentIndexChanged does not reach the handlers while the selection is set
    // programmatically.
    const QSignalBlocker quiet(box);
    if (path.isEmpty()) {
        box->setCurrentIndex(0);
        return;
    }
    int index = box->findData(path, kPathRole);
    // An unknown file is inserted at index 1, with its file name or the fallback as the title. For
    // example, [none, a.jpg, Choose…, Show] becomes [none, b.png, a.jpg, Choose…, Show] with index
    // 1 selected, so the chooser and reveal items stay last.
    if (index < 0) {
        QString title = QFileInfo(path).fileName();
        box->insertItem(1, title.isEmpty() ? fallbackTitle : title, path);
        index = 1;
    }
    box->setCurrentIndex(index);
}

void ExportDVDWndCtrl::p_forgetPath(QComboBox *box, const QString &path)
{
    // A path not in the pop-up is ignored.
    const int index = box->findData(path, kPathRole);
    if (index >= 0) {
        const QSignalBlocker quiet(box);
        box->removeItem(index);
    }
}

void ExportDVDWndCtrl::loadDVDMenuBgImageBtnSelection()
{
    // A file being read stays chosen when a look in the folder or a cancelled choice comes first.
    p_selectPath(m_dvdMenuImageBtn, m_dvdMenuBgImageRead.isPending() ? m_dvdMenuBgImageReading : m_dvdMenuBgImagePath,
                 QStringLiteral("image name"));
}

void ExportDVDWndCtrl::loadDVDMenuBgMusicBtnSelection()
{
    p_selectPath(m_dvdMenuMusicBtn, m_menuAudio ? m_menuAudioPath : QString(), QStringLiteral("music name"));
}

void ExportDVDWndCtrl::showFileInFinder(const QString &path)
{
    // Nothing happens for an empty path, a file that no longer exists, or when no revealer is set.
    if (!path.isEmpty() && QFileInfo::exists(path) && m_revealer)
        m_revealer(path);
}

QString ExportDVDWndCtrl::p_chooseFile(const QString &title)
{
    // The user turns to the panel: a Start pressed meanwhile is dropped, as for the menu editor.
    p_forgetWaitingStart();
    // Without an open panel, the result is an empty path, the same as a cancelled choice.
    return m_openPanel ? m_openPanel(m_dvdExportView->window(), title) : QString();
}

void ExportDVDWndCtrl::dvdMenuBgChangeAction()
{
    const int index = m_dvdMenuImageBtn->currentIndex();
    const int last = m_dvdMenuImageBtn->count() - 1;
    // The reveal item. The real selection is restored first, because the pop-up now shows the
    // reveal item itself.
    if (index == last) {
        loadDVDMenuBgImageBtnSelection();
        showFileInFinder(m_dvdMenuBgImagePath);
        return;
    }
    // The chooser item. The selection is restored before the panel opens, so a cancel or a
    // rejected file leaves the pop-up on the current picture.
    if (index == last - 1) {
        loadDVDMenuBgImageBtnSelection();
        const QString path = p_chooseFile(QStringLiteral("Choose a Picture"));
        if (path.isEmpty())
            return;
        // Its header alone on the window's thread; the picture is read on the pool.
        if (PhotoReader::uprightSize(path).width() <= 1) {
            custom_run_alert_panel(QStringLiteral("“%1” cannot be the menu's background: it is not a picture that "
                                                  "can be read.")
                                       .arg(QFileInfo(path).fileName()),
                                   {QStringLiteral("OK")});
            return;
        }
        // The pop-up shows the file while it is read.
        p_selectPath(m_dvdMenuImageBtn, path, QStringLiteral("image name"));
        loadDVDMenuBgImage(path);
        return;
    }
    // Read again even when it is the file shown: it may have been edited since. The preview is
    // drawn when the picture has been read (the built-in one too).
    loadDVDMenuBgImage(index == 0 ? QString() : m_dvdMenuImageBtn->itemData(index, kPathRole).toString());
}

namespace {

// The file as menu music, when it can be read, has sound and is long enough; otherwise
// nothing, and why.
std::shared_ptr<ZKSegmentMovie> openMusic(const QString &path, QString *why)
{
    // The checks run in order and only the first failure is reported. A file that opens but lacks
    // sound is said to have no sound, not to be too short. why must not be null.
    auto segment = ZKSegmentMovie::movieWithPath(path);
    if (!segment || !segment->ffmovie())
        *why = QStringLiteral("it cannot be read");
    else if (!segment->ffmovie()->hasAudio())
        *why = QStringLiteral("it has no sound");
    else if (!DVDExportTabRules::isAcceptedMusic(segment->duration(), true))
        *why = QStringLiteral("it is too short");
    else
        return segment;
    return nullptr;
}

} // namespace

void ExportDVDWndCtrl::dvdMenuMusicChangeAction()
{
    const int index = m_dvdMenuMusicBtn->currentIndex();
    const int last = m_dvdMenuMusicBtn->count() - 1;
    // Opens the file on the window's thread. A rejected file leaves m_menuAudio and its path as
    // they were, and an alert gives the reason.
    const auto take = [this](const QString &path) {
        QString why;
        if (auto music = openMusic(path, &why)) {
            m_menuAudio = music;
            m_menuAudioPath = path;
        } else {
            custom_run_alert_panel(
                QStringLiteral("“%1” cannot be the menu's music: %2.").arg(QFileInfo(path).fileName(), why),
                {QStringLiteral("OK")});
        }
    };
    if (index == last) {
        loadDVDMenuBgMusicBtnSelection();
        // There is nothing to reveal without music.
        if (m_menuAudio)
            showFileInFinder(m_menuAudioPath);
    } else if (index == last - 1) {
        loadDVDMenuBgMusicBtnSelection();
        const QString path = p_chooseFile(QStringLiteral("Choose Music"));
        if (!path.isEmpty())
            take(path);
        // Selects again after the choice: the new file when it was taken, the old selection
        // otherwise.
        loadDVDMenuBgMusicBtnSelection();
    } else if (index == 0) {
        // The "No music" item. A menu sized to the music then counts its length as 0.
        m_menuAudio.reset();
    } else {
        take(m_dvdMenuMusicBtn->itemData(index, kPathRole).toString());
        loadDVDMenuBgMusicBtnSelection();
    }
    // Both the Edit button and the estimate depend on whether music is set, and the length may
    // follow the music.
    loadDVDMenuEditState();
    loadExportDVDFileSize();
}

void ExportDVDWndCtrl::dvdMenuMusicEditAction()
{
    p_forgetWaitingStart();
    // The size estimate is redone after this call, because editing the music may change the menu's
    // length.
    if (m_menuAudio)
        m_backgroundMusicWindowCtrl->showWindowWithMovie(m_menuAudio);
    loadExportDVDFileSize();
}

void ExportDVDWndCtrl::dvdAspectBtnAction()
{
    // The model is reshaped first, so the preview is drawn at the new aspect.
    loadDVDMenuEditView();
    loadDvdMenuEditPreviewView();
}

void ExportDVDWndCtrl::dvdBirtateBtnAction()
{
    // The label shows the raw slider value, for example "6000 kbps".
    m_dvdBitrateLabel->setText(QStringLiteral("%1 kbps").arg(exportDVDBitrate()));
    loadExportDVDFileSize();
}

void ExportDVDWndCtrl::dvdAddMenuBtnAction()
{
    loadDVDMenuEditState();
    // The menu's length counts in the estimate only while there is a menu.
    loadExportDVDFileSize();
}

void ExportDVDWndCtrl::dvdNameChangeAction()
{
    m_dvdMenuEdit->setTitleText(dvdNameString());
    loadDvdMenuEditPreviewView();
}

void ExportDVDWndCtrl::dvdMenuAddTextAction()
{
    // Stored in the model, which draws the disc name only when this is set.
    m_dvdMenuEdit->addText = isExportDVDMenuAddText();
    loadDvdMenuEditPreviewView();
}

void ExportDVDWndCtrl::dvdMenuTitleModeChangeAction()
{
    // The model's flag is the inverse of the picture mode: checking Text sets useText.
    m_dvdMenuEdit->dvdItem->useText = !isExportDVDMenuFrame();
    loadDvdMenuEditPreviewView();
}

ExportDVDMenuEditCtrl &ExportDVDWndCtrl::exportDVDMenuEditCtrl()
{
    // Made once, on the first edit, and kept, so the editor's state survives reopening.
    if (!m_exportDVDMenuEditCtrl) {
        HL_ASSERT(m_dvdMenuEdit, "wrong para"); // the tab is shown before its menu is edited
        m_exportDVDMenuEditCtrl = std::make_unique<ExportDVDMenuEditCtrl>(m_dvdMenuEdit, m_dvdExportView);
        // Frames rendered by the editor come from this tab's movie and pass through the same
        // render lock.
        m_exportDVDMenuEditCtrl->setDvdDelegate([this](double time) { return menuItemVideoImageRender(time); });
        // A picture load starting or ending changes both the preview and whether the tab is still
        // preparing.
        m_exportDVDMenuEditCtrl->setLoadingPictureChanged([this] {
            loadDvdMenuEditPreviewView();
            p_updateStartButton();
        });
    }
    return *m_exportDVDMenuEditCtrl;
}

void ExportDVDWndCtrl::dvdMenuFrameTitleEditAction()
{
    // Opening the editor drops a waiting Start, as any other panel does.
    p_forgetWaitingStart();
    exportDVDMenuEditCtrl().showEditWindowModal();
    // The editor writes into the shared model, so the preview is redrawn once the window has
    // closed.
    loadDvdMenuEditPreviewView();
}

void ExportDVDWndCtrl::dvdMenuLengthChangeAction()
{
    loadExportDVDFileSize();
}

void ExportDVDWndCtrl::exportDvdTypeBtnAction()
{
    m_burnerRow->setVisible(isBurnToDevice());
    // isPreparing counts the burner search only for burning to a device, so a pending Start may
    // now be free to go.
    p_updateStartButton();
}

void ExportDVDWndCtrl::loadDVDDevices()
{
    // Looking through the system's devices (udev) takes long on a busy machine. Searches may end
    // in any order: the latest one's list is taken.
    m_deviceSearch.start([lister = m_burnerLister] { return lister->list(); },
                         [this](HLLatestJob<Devices>::Outcome search) {
                             // A failed search empties the burner list first, then alerts.
                             p_devicesLoaded(search.result.value_or(Devices()));
                             if (!search.result)
                                 custom_run_alert_panel(QStringLiteral("The burners cannot be listed."),
                                                        {QStringLiteral("OK")}, search.error);
                         });
    p_updateStartButton();
}

void ExportDVDWndCtrl::p_devicesLoaded(const Devices &devices)
{
    p_updateStartButton();
    // The drive is remembered by its display name, because the new list holds new device objects.
    const QString remembered = m_exportDvdBurnDeviceBtn->currentText();
    m_deviceList = devices;
    const QSignalBlocker quiet(m_exportDvdBurnDeviceBtn);
    m_exportDvdBurnDeviceBtn->clear();
    for (const auto &device : m_deviceList)
        m_exportDvdBurnDeviceBtn->addItem(device ? device->displayName() : QString());
    const int again = m_exportDvdBurnDeviceBtn->findText(remembered);
    // Reselects the same name, or falls back to the first entry; with an empty list the pop-up has
    // no selection.
    m_exportDvdBurnDeviceBtn->setCurrentIndex(again >= 0 ? again : 0);
    // The burner object always holds the drive now listed under the selection.
    dvdDeviceAction();
}

void ExportDVDWndCtrl::dvdDeviceAction()
{
    const int index = m_exportDvdBurnDeviceBtn->currentIndex();
    std::shared_ptr<DVDBurnDevice> device;
    // An index out of range falls back to the first drive. With no drives, a null device is set.
    if (index >= 0 && index < int(m_deviceList.size()))
        device = m_deviceList[size_t(index)];
    else if (!m_deviceList.empty())
        device = m_deviceList.front();
    m_dvdBurn->setDevice(device);
}

void ExportDVDWndCtrl::devicesDidChanged()
{
    loadDVDDevices();
}

std::shared_ptr<Trevanel> ExportDVDWndCtrl::getDVDObj()
{
    DVDDiscSettings settings;
    settings.addMenu = isExportDVDAddMenu();
    settings.aspectType = m_dvdMenuEdit->aspectType;
    settings.bitrate = exportDVDBitrate();
    settings.autoPlay = isExportDVDAutoPlay();
    settings.loop = isExportDVDLoopPlay();
    settings.standard = isExportDVDNTSC() ? 0 : 1;
    settings.menuLength = exportDVDMenuLength();
    settings.menuSize = m_dvdMenuEdit->menuSize;
    // The menu picture is rendered now from the model, so any later edit does not reach this disc.
    settings.menuImage = m_dvdMenuEdit->getMenuEditDisplayImage();
    settings.menuAudio = m_menuAudio;
    const auto &button = m_dvdMenuEdit->dvdItem;
    settings.buttonUseText = button->useText;
    // Without a text object, the radius is 0.
    settings.buttonBackgroundRadius = button->text ? double(button->text->backgroundRadius) : 0.0;
    settings.buttonFrame = button->getRealDisplayRect();
    // The settings are combined with the current slideshow into the disc description that the
    // flows build.
    return DVDProjectAssembly::getDVDObj(settings, m_timeline_movie);
}

int ExportDVDWndCtrl::custom_run_alert_panel(const QString &text, const QStringList &buttons, const QString &detail)
{
    // A Start pressed while preparing is dropped: the user reads what went wrong and presses again.
    p_forgetWaitingStart();
    HLAlert alert(QMessageBox::Warning, QStringLiteral("Export to DVD"), text, QMessageBox::NoButton,
                  m_dvdExportView->window());
    alert.setInformation(detail);
    QList<QAbstractButton *> added;
    for (const QString &title : buttons)
        added << alert.addButton(title, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    alert.exec();
    // The result is 1000 plus the index of the clicked button. With {"Continue", "Cancel"},
    // Continue gives 1000, Cancel gives 1001, and closing the alert also gives 1001. With no
    // buttons at all, the result is 1000.
    int index = int(added.indexOf(alert.clickedButton()));
    if (index < 0) // closed without a button: the last one's answer
        index = int(std::max<qsizetype>(added.size() - 1, 0));
    return 1000 + index;
}

bool ExportDVDWndCtrl::alertDVDVideoSizeAspectContinue()
{
    // Requires a slideshow; dvdStartBurn checks for one before calling this.
    const QString message =
        DVDProjectAssembly::aspectMismatchMessage(m_timeline_movie->videoSize(), m_dvdMenuEdit->aspectType);
    if (message.isEmpty())
        return true;
    // Only an explicit Continue goes on: Cancel and closing the alert both give 1001.
    return custom_run_alert_panel(message, {QStringLiteral("Continue"), QStringLiteral("Cancel")}) != 1001;
}

void ExportDVDWndCtrl::dvdStartBurn()
{
    // Without a slideshow there is nothing to export, and the press is dropped.
    if (!m_timeline_movie)
        return;
    if (isPreparing()) {
        // The press is remembered, and p_startWhenPrepared makes it again once every pending task
        // has ended.
        m_startWaiting = true;
        p_updateStartButton();
        return;
    }
    // Brings the menu's shape up to date with the aspect buttons before the mismatch check reads
    // aspectType.
    loadDVDMenuEditView();
    if (!alertDVDVideoSizeAspectContinue())
        return;
    loadDvdMenuEditPreviewView();
    m_progressCtrl->setCustomProgressText(QStringLiteral("Exporting to DVD …"));
    const auto dvd = getDVDObj();
    const QString name = dvdNameString();
    if (isBurnToDevice()) {
        // Only the drive and its disc here: the estimate is an upper bound, and the burn
        // checks the room against the image once it is built.
        const QString problem = DVDProjectAssembly::burnerProblem(*m_dvdBurn, 0);
        if (!problem.isEmpty()) {
            custom_run_alert_panel(problem, {QStringLiteral("OK")});
            return;
        }
        // The flow's own handle on the drive: a drive event in this tab meanwhile does not
        // change the burner it polls.
        auto burner = std::make_shared<DVDBurn>();
        // The new burner takes the same drive, so a later device change in the tab, which calls
        // setDevice on m_dvdBurn, does not reach the flow.
        burner->setDevice(m_dvdBurn->device());
        const auto undrawn = m_timeline_movie->undrawnPhotos();
        auto questions = std::make_shared<DVDBurnQuestionDialogs>(m_progressCtrl->window(), undrawn);
        qCInfo(hlLog) << "start burn";
        p_handOver(std::make_shared<DVDBurnFlow>(dvd, burner, name, questions, undrawn));
        return;
    }
    const auto type = OutputType(outputType());
    // A package or image is proposed under the disc's name.
    const QString proposed =
        type == BurnToFolder ? QString() : DVDDiscName::folderName(name) + QLatin1Char('.') + outputSuffix(type);
    // Without an output panel the path is empty and nothing is exported.
    const QString path = m_outputPanel ? m_outputPanel(m_dvdExportView->window(), type, proposed) : QString();
    if (path.isEmpty())
        return;
    // The image and package panels asked before returning a name that is taken: that file is
    // replaced. A folder gets the disc's name inside the chosen one, or a free one beside it.
    qCInfo(hlLog) << "start burn file";
    const auto undrawn = m_timeline_movie->undrawnPhotos();
    if (type == BurnToISO)
        p_handOver(std::make_shared<DVDFileOutputFlow>(DVDOutputJob::iso(dvd, path, name, true), undrawn));
    else if (type == BurnToFolder)
        p_handOver(std::make_shared<DVDFileOutputFlow>(
            DVDOutputJob::media(dvd, QDir(path).filePath(DVDDiscName::folderName(name))), undrawn));
    else
        p_handOver(std::make_shared<DVDFileOutputFlow>(DVDOutputJob::media(dvd, path, true), undrawn));
}

void ExportDVDWndCtrl::p_handOver(std::shared_ptr<ConvertProgressFlow> flow)
{
    // The callback sees the flow before it is moved below; reversing the order would pass it an
    // empty pointer.
    if (m_flowMade)
        m_flowMade(flow);
    qCInfo(hlLog) << "close setting";
    // The export window may already be gone, in which case the flow is not handed over.
    if (m_exportWindow)
        m_exportWindow->handOverFlow(std::move(flow));
}
