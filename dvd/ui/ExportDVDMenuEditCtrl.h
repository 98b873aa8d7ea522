#pragma once

#include "Platform/Foundation/HLLatestJob.h"

#include <QDialog>
#include <QObject>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class HLColorWell;
class HLFaceList;
class DVDFrameResourceItemContainerView;
class DVDFrameResourceItemView;
class DVDImageWell;
class DVDMenuEditObject;
class DVDMenuEditView;
class DVDMenuItemEditObject;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTimer;
class QWidget;

// The modal menu editor: the menu canvas, the shadow pane, and either the picture pane (the
// button's zoom, border and frame, a movie frame at a chosen time or a picture file) or the
// text pane of the picked object. Every change goes at once into the shared menu model; a
// picture file once it has been read.
// A moved movie-time slider renders the frame on the pool, at most one render at a time, and the
// button takes it on the window's thread; until the latest time's frame has come, the editor is
// loading a picture.
class MenuEditAreaView;

class ExportDVDMenuEditCtrl : public QObject
{
    Q_OBJECT
public:
    explicit ExportDVDMenuEditCtrl(std::shared_ptr<DVDMenuEditObject> menu, QWidget *parent = nullptr);
    ~ExportDVDMenuEditCtrl() override;

    std::shared_ptr<DVDMenuEditObject> dvdMenuEdit() const;
    // The DVD tab's frame render for the button's picture time: run on the pool, it owns what it
    // uses and never reads the model the main thread edits.
    using FrameRender = std::function<std::function<QImage()>(double time)>;
    void setDvdDelegate(FrameRender render) { m_dvdDelegate = std::move(render); }
    // Opens the window and returns when it has closed; a frame still waiting for its delay is
    // rendered at once.
    void showEditWindowModal();

    void selectedEditItemDidChanged();
    void selectDVDFrameResourceView(DVDFrameResourceItemView *view);
    void showEditFrameView(bool frame);

    void loadShadowSettings();
    void loadMenuItemImageSettings();
    void loadMenuItemTextSettings();
    void loadItemSelectedFrameResource();

    // The actions of the controls.
    void hasShadowBtnAction();
    void shadowColorBtnAction();
    void shadowWidthBtnAction();
    void shadowPointXBtnAction();
    void shadowPointYBtnAction();
    void shadowPointXLabelAction();
    void shadowPointYLabelAction();
    void menuItemZoomBtnAction();
    void menuItemAddBorderBtnAction();
    void menuItemImageModeAction();
    void menuItemImageEditAction(const QImage &image);
    void menuItemImageTimeBtnAction();
    void menuItemImageTimeLabelAction();
    void menuItemLocalImageChoose();
    // The first of the files, chosen or dropped, that is a picture becomes the picked button's
    // picture once it has been read off the window's thread; what cannot be read leaves the
    // button's picture as it was, and says why.
    void menuItemLocalImageFiles(const QStringList &paths);
    // A picture file is being read for a button, or its movie frame rendered: what is exported now
    // would not hold it.
    bool isLoadingPicture() const;
    // Told when a read of a picture file or a render of a frame starts or ends.
    void setLoadingPictureChanged(std::function<void()> changed) { m_loadingPictureChanged = std::move(changed); }
    // Reads a picture file for a button on a pool thread: the picture, or a null one and why.
    using PictureReader = std::function<QImage(const QString &path, QString *why)>;
    void setPictureReader(PictureReader reader) { m_pictureReader = std::move(reader); }
    void itemTextStringChangeAction();
    void itemTextFontNameChangeAction();
    void itemTextFontSizeChangeBtnAction();
    void itemTextFontSizeChangeLabelAction();
    void itemTextFontColorModeChangeAction();
    void itemTextFontColorBtnAction();
    void itemTextFontEndColorBtnAction();
    void itemTextHasOutlineBtnAction();
    void itemTextOutlineColorBtnAction();
    void itemTextOutlineWidthBtnAction();
    void itemTextHasBgBtnAction();
    void itemTextBgColorBtnAction();
    void itemTextBgRoundBtnAction();

    // Asks for a picture file; empty when the user cancels.
    using OpenPanel = std::function<QString(QWidget *window)>;
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }

    QDialog *window() const { return m_window; }
    DVDMenuEditView *menuEditView() const { return m_menuEditView; }
    DVDFrameResourceItemContainerView *framesListView() const { return m_framesListView; }
    DVDImageWell *menuItemImageBtn() const { return m_menuItemImageBtn; }

private:
    void p_makeWindow(QWidget *parent, std::shared_ptr<DVDMenuEditObject> menu);
    QWidget *p_makeShadowPane();
    QWidget *p_makeFramePane();
    QWidget *p_makeTextPane();
    void p_connect();
    void loadFrameResourceList();
    // Renders the frame at the button's time on the pool, after the one under way if any.
    void loadMenuItemVideoImageForMenuEditHelper();
    void p_frameRendered(HLLatestJob<QImage>::Outcome rendered);
    std::shared_ptr<DVDMenuItemEditObject> p_item() const;
    void p_pictureRead(const std::shared_ptr<DVDMenuItemEditObject> &item, const QString &path,
                       const QImage &picture, const QString &why);
    void p_tellLoadingPicture();
    void p_alert(const QString &text, const QString &detail);
    double p_menuHeight() const;

    QPointer<QDialog> m_window;
    MenuEditAreaView *m_canvasContainer = nullptr;
    DVDMenuEditView *m_menuEditView = nullptr;
    QWidget *m_shadowEditView = nullptr;
    QWidget *m_vEditFrameView = nullptr;
    QWidget *m_vEditTextView = nullptr;
    QScrollArea *m_framesScroll = nullptr;
    DVDFrameResourceItemContainerView *m_framesListView = nullptr;
    QCheckBox *m_hasShadowBtn = nullptr;
    HLColorWell *m_shadowColorBtn = nullptr;
    QComboBox *m_shadowWidthBtn = nullptr;
    QSlider *m_shadowPointXBtn = nullptr;
    QSlider *m_shadowPointYBtn = nullptr;
    QLineEdit *m_shadowPointXLable = nullptr;
    QLineEdit *m_shadowPointYLable = nullptr;
    QSlider *m_menuItemZoomBtn = nullptr;
    QCheckBox *m_menuItemAddBoderBtn = nullptr;
    QButtonGroup *m_menuItemImageModeBtn = nullptr;
    QRadioButton *m_movieModeBtn = nullptr;
    QRadioButton *m_fileModeBtn = nullptr;
    DVDImageWell *m_menuItemImageBtn = nullptr;
    QSlider *m_menuItemImageTimeBtn = nullptr;
    QLineEdit *m_menuItemImageTimeLabel = nullptr;
    QPushButton *m_menuItemLocalImageChooseBtn = nullptr;
    QLineEdit *m_itemTextStringLabel = nullptr;
    HLFaceList *m_itemTextFontNameBtn = nullptr;
    QSlider *m_itemTextFontSizeBtn = nullptr;
    QLineEdit *m_itemTextFontSizeLabel = nullptr;
    QComboBox *m_itemTextColorModeBtn = nullptr;
    HLColorWell *m_itemTextColorBtn = nullptr;
    HLColorWell *m_itemTextEndColorBtn = nullptr;
    QCheckBox *m_hasTextOutlineBtn = nullptr;
    HLColorWell *m_itemTextOutlineColorBtn = nullptr;
    QSlider *m_itemTextOutlineWidthBtn = nullptr;
    QCheckBox *m_hasTextBgBtn = nullptr;
    HLColorWell *m_itemTextBgColorBtn = nullptr;
    QSlider *m_itemTextBgRoundBtn = nullptr;

    FrameRender m_dvdDelegate;
    OpenPanel m_openPanel;
    PictureReader m_pictureReader;
    std::function<void()> m_loadingPictureChanged;
    HLLatestJob<std::pair<QImage, QString>> m_pictureRead; // the picture of a file, or why not
    QTimer *m_reloadTimer = nullptr;
    HLLatestJob<QImage> m_reload;
    bool m_reloadQueued = false; // the time changed while a frame rendered: one more follows
};
