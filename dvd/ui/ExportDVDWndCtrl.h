#pragma once

#include "export/ui/ExportWndCtrl.h"
#include "Platform/Foundation/HLLatestJob.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class BackgroundMusicWindowController;
class ConvertProgressFlow;
class ConvertProgressWindowController;
class DVDBurn;
class DVDBurnDevice;
class DVDBurnNotification;
class DVDMenuEditObject;
class ExportDVDMenuEditCtrl;
class QButtonGroup;
class QImage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;
class Trevanel;
class VETimelineExportMovie;
class ZKSegmentMovie;

// The export window's "Export to DVD" tab: the disc's name, shape, standard, bit rate,
// playing, output and burner, a live size estimate, and its one menu (background, music,
// length, title and play button, edited in the menu editor and the music dialog). Start
// checks the slideshow's shape and the burner, asks where a folder or image goes, closes the
// export window and runs the DVD under the progress window. The tab's controls and its menu
// are made when the user first switches to it, the menu editor when it is first opened; the
// burners are looked for and the menu's pictures made off the main thread, and Start waits for
// them (for the burners only when burning): pressed meanwhile, it shows it has been taken and goes
// on once they have come.
class ExportDVDWndCtrl : public QObject
{
    Q_OBJECT
public:
    // DVDOutputType: the output pop-up's index (1 is no choice).
    enum OutputType { BurnToDevice = 0, BurnToISO = 2, BurnToDVDMedia = 3, BurnToFolder = 4 };
    using Devices = std::vector<std::shared_ptr<DVDBurnDevice>>;
    using DeviceList = std::function<Devices()>;
    // Asks for the destination of a folder, package or image, proposing fileName for a
    // package or image (empty for a folder); empty when the user cancels.
    using OutputPanel = std::function<QString(QWidget *window, OutputType type, const QString &fileName)>;
    // Asks for a picture or music file; empty when the user cancels.
    using OpenPanel = std::function<QString(QWidget *window, const QString &title)>;
    // Shows a file in the file manager.
    using Revealer = std::function<void(const QString &path)>;
    // Reads a chosen menu background, on a pool thread; why says why not when it gives nothing.
    using BackgroundReader = std::function<QImage(const QString &path, QString *why)>;
    // Builds the flow that makes the disc (the tests count the burned copies through it).
    using FlowMade = std::function<void(const std::shared_ptr<ConvertProgressFlow> &flow)>;

    // Hooks itself into the export window as its DVD tab, sharing its progress window. devices
    // lists the burners, on a pool thread; it owns what it uses, as a search may outlast the tab.
    explicit ExportDVDWndCtrl(ExportWndCtrl &exportWindow, DeviceList devices = {});
    ~ExportDVDWndCtrl() override;

    void exportMovie(const std::shared_ptr<VETimelineExportMovie> &movie);

    // Derived values of the controls (once the tab has been shown).
    QString dvdNameString() const;
    bool isBurnToDevice() const { return outputType() == BurnToDevice; }
    int outputType() const;
    bool isExportDVD16_9() const;
    bool isExportDVDNTSC() const;
    bool isExportDVDAutoPlay() const;
    bool isExportDVDLoopPlay() const;
    bool isExportDVDAddMenu() const;
    bool isExportDVDMenuAddText() const;
    bool isExportDVDMenuFrame() const;
    int exportDVDBitrate() const;
    double exportDVDMenuLength() const;
    std::shared_ptr<Trevanel> getDVDObj();

    // Burners came or went, or a disc changed: they are looked for again.
    void devicesDidChanged();
    // Renders the slideshow's picture at time seconds for the menu's button (none without a
    // slideshow), one render at a time, from any thread; it owns what it uses.
    std::function<QImage()> menuItemVideoImageRender(double time) const;

    // The control actions.
    void dvdAspectBtnAction();
    void dvdBirtateBtnAction();
    void dvdAddMenuBtnAction();
    void dvdMenuMusicEditAction();
    void dvdMenuMusicChangeAction();
    void dvdMenuBgChangeAction();
    void dvdNameChangeAction();
    void dvdMenuAddTextAction();
    void dvdMenuTitleModeChangeAction();
    void dvdMenuFrameTitleEditAction();
    void dvdMenuLengthChangeAction();
    void exportDvdTypeBtnAction();
    void dvdDeviceAction();
    void dvdStartBurn();
    // The button's picture, the burners (when burning), the background, or a picture file being
    // read or a frame rendered for the button in the menu editor are on their way: Start waits.
    bool isPreparing() const;

    void setOutputPanel(OutputPanel panel) { m_outputPanel = std::move(panel); }
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }
    void setFlowMade(FlowMade made) { m_flowMade = std::move(made); }
    void setBackgroundReader(BackgroundReader reader) { m_backgroundReader = std::move(reader); }

    QWidget *dvdExportView() const { return m_dvdExportView; }
    // The menu editor, made when first asked for (Edit Menu…); the menu, made with the tab's controls.
    ExportDVDMenuEditCtrl &exportDVDMenuEditCtrl();
    const std::shared_ptr<DVDMenuEditObject> &dvdMenuEdit() const { return m_dvdMenuEdit; }
    const std::shared_ptr<DVDBurn> &dvdBurn() const { return m_dvdBurn; }
    std::shared_ptr<ZKSegmentMovie> menuAudio() const { return m_menuAudio; }

private:
    struct BurnerLister;

    // Makes the controls and the menu on the tab's first showing; the menu editor waits until
    // it is asked for.
    void p_build();
    // The menu follows the export's slideshow.
    void p_showMovie(const std::shared_ptr<VETimelineExportMovie> &movie);
    void p_makeView();
    QWidget *p_makeDiscPane();
    QWidget *p_makeMenuPane();
    // Looks for the burners on the pool; the pop-up lists them when they come.
    void loadDVDDevices();
    void p_devicesLoaded(const Devices &devices);
    void loadDefaultDVDStandard();
    void loadExportDVDFileSize();
    void loadDVDMenuEditView();
    // Renders the button's picture on the pool; it reaches the menu when it arrives.
    void p_loadMenuItemVideoImageLater(double time);
    void p_menuItemVideoImageLoaded(double time, const QImage &picture);
    // Reads the menu's background picture (path empty: the built-in one) on the pool. The menu
    // takes it once read; a file that cannot be read leaves the menu as it was, and says why.
    void loadDVDMenuBgImage(const QString &path);
    void p_menuBgImageLoaded(const QString &path, const QImage &picture, const QString &why);
    // Start is taken while preparing, and goes on once prepared, after the result that ended the
    // wait is in, when no other window is up over the export window.
    void p_updateStartButton();
    void p_startWhenPrepared();
    // The user went back to the menu, opened a file panel, was shown an alert, or the window
    // closed: a Start pressed meanwhile is dropped.
    void p_forgetWaitingStart();
    // The file the user picks in the open panel titled title; empty when cancelled.
    QString p_chooseFile(const QString &title);
    void loadDvdMenuEditPreviewView();
    void loadDVDMenuEditState();
    void loadDVDMenuBgImageBtnSelection();
    void loadDVDMenuBgMusicBtnSelection();
    void showFileInFinder(const QString &path);
    bool alertDVDVideoSizeAspectContinue();
    int custom_run_alert_panel(const QString &text, const QStringList &buttons, const QString &detail = {});
    void p_handOver(std::shared_ptr<ConvertProgressFlow> flow);
    // A file chosen in a file pop-up (background or music): the one selected, or after the
    // chooser item the user's pick.
    static void p_selectPath(QComboBox *box, const QString &path, const QString &fallbackTitle);
    // The item of a file that turned out not to be usable goes from its pop-up.
    static void p_forgetPath(QComboBox *box, const QString &path);

    QPointer<ExportWndCtrl> m_exportWindow;
    ConvertProgressWindowController *m_progressCtrl = nullptr;
    QPointer<QWidget> m_dvdExportView;
    QLineEdit *m_dvdNameLabel = nullptr;
    QButtonGroup *m_dvdAspectBtn = nullptr;
    QRadioButton *m_aspectWide = nullptr;
    QRadioButton *m_aspectStandard = nullptr;
    QSlider *m_dvdBitrateBtn = nullptr;
    QLabel *m_dvdBitrateLabel = nullptr;
    QLabel *m_dvdSizeLabel = nullptr;
    QButtonGroup *m_dvdStandardBtn = nullptr;
    QRadioButton *m_ntsc = nullptr;
    QRadioButton *m_pal = nullptr;
    QCheckBox *m_dvdAutoPlayBtn = nullptr;
    QCheckBox *m_dvdLoopMovieBtn = nullptr;
    QComboBox *m_exportDvdTypeBtn = nullptr;
    QWidget *m_burnerRow = nullptr;
    QComboBox *m_exportDvdBurnDeviceBtn = nullptr;
    QCheckBox *m_dvdAddMenuBtn = nullptr;
    QComboBox *m_dvdMenuLengthBtn = nullptr;
    QComboBox *m_dvdMenuMusicBtn = nullptr;
    QPushButton *m_dvdMenuMusicEditBtn = nullptr;
    QComboBox *m_dvdMenuImageBtn = nullptr;
    QCheckBox *m_dvdAddMenuTextBtn = nullptr;
    QButtonGroup *m_dvdMenuTitleModeBtn = nullptr;
    QRadioButton *m_titlePicture = nullptr;
    QRadioButton *m_titleText = nullptr;
    QPushButton *m_dvdMenuEditPreviewBtn = nullptr;
    QLabel *m_dvdMenuEditPreviewView = nullptr;
    QPushButton *m_dvdStartBurnBtn = nullptr;
    bool m_startWaiting = false; // Start was pressed while preparing

    std::unique_ptr<DVDBurnNotification> m_dvdDeviceNotification;
    std::shared_ptr<DVDBurn> m_dvdBurn;
    std::shared_ptr<BurnerLister> m_burnerLister;
    std::vector<std::shared_ptr<DVDBurnDevice>> m_deviceList;
    HLLatestJob<Devices> m_deviceSearch;
    std::shared_ptr<VETimelineExportMovie> m_timeline_movie;
    HLLatestJob<QImage> m_videoImageRender; // the export's first picture for the button
    QString m_dvdMenuBgImagePath; // the file of the picture the menu holds; empty: the built-in one
    HLLatestJob<std::pair<QImage, QString>> m_dvdMenuBgImageRead; // the picture, or why not
    QString m_dvdMenuBgImageReading; // the file of the latest read, which the pop-up shows while it lasts
    std::shared_ptr<DVDMenuEditObject> m_dvdMenuEdit;
    std::unique_ptr<ExportDVDMenuEditCtrl> m_exportDVDMenuEditCtrl;
    std::unique_ptr<BackgroundMusicWindowController> m_backgroundMusicWindowCtrl;
    std::shared_ptr<ZKSegmentMovie> m_menuAudio;
    QString m_menuAudioPath;
    // Renders of the button's picture, one at a time: the export's first and the editor's, on
    // the pool (which may outlive this tab).
    std::shared_ptr<std::mutex> m_videoImageLock = std::make_shared<std::mutex>();

    OutputPanel m_outputPanel;
    OpenPanel m_openPanel;
    Revealer m_revealer;
    FlowMade m_flowMade;
    BackgroundReader m_backgroundReader;
};
