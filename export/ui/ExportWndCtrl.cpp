/*
 * Builds and drives the export window: the video page's controls form a Choice, which the
 * ExportFormatSettings helpers turn into the requested output format and into the format actually
 * used, and the used values are written back into the fields. exportMovie shows the dialog
 * modally. The Export button and handOverFlow only record pending work and close the dialog; once
 * exec returns, exportMovie runs that work under the shared progress controller. setDvdExportView
 * plugs in a DVD page and decides whether the second tab shows. While a codec imposes sound
 * values, the sound pop-ups keep the user's pick in a chosenIndex property.
 */
#include "export/ui/ExportWndCtrl.h"

#include "export/VETimelineExportMovie.h"
#include "export/VETimelineExportMovieConverter.h"
#include "export/ui/ConvertProgressWindowController.h"
#include "export/ui/MenuBottomAreaView.h"
#include "export/ui/TemplateViewItem.h"
#include "Frameworks/Korvane/ZKTime.h"
#include "Platform/Foundation/HLLog.h"
#include "widgets/HLFilePanel.h"
#include "widgets/HLWindowBar.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <bit>
#include <utility>

using namespace ExportFormatSettings;

namespace {

// The tab titles double as keys: each tab reports its title on click, and typeClickAction compares
// it against these to choose a page.
const QString kVideoTab = QStringLiteral("Export to Video");
const QString kDVDTab = QStringLiteral("Export to DVD");

// The number a pop-up title begins with ("48000 Hz" is 48000).
int leadingNumber(const QString &title)
{
    // Takes the text before the first space; toInt gives 0 when that text is not a number.
    return title.section(QLatin1Char(' '), 0, 0).toInt();
}

QLabel *nameLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// The save panel defaults to the file dialog below; the progress controller gets the same parent
// as the export dialog, not the dialog itself.
ExportWndCtrl::ExportWndCtrl(QWidget *parent) : m_savePanel(&ExportWndCtrl::p_defaultSavePanel)
{
    p_makeWindow(parent);
    m_progressCtrl = std::make_unique<ConvertProgressWindowController>(parent);
}

ExportWndCtrl::~ExportWndCtrl()
{
    // The progress controller goes first, then the dialog; m_window is a QPointer, so a dialog
    // already destroyed with its parent makes this a delete of null.
    m_progressCtrl.reset();
    delete m_window;
}

void ExportWndCtrl::p_makeWindow(QWidget *parent)
{
    m_window = new QDialog(parent);
    m_window->setObjectName(QStringLiteral("ExportWndCtrl"));
    m_window->setWindowTitle(QStringLiteral("Export"));
    m_window->setWindowModality(Qt::ApplicationModal);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    m_templateCtrV1 = new TemplateViewItem(m_window);
    m_templateCtrV1->setObjectName(QStringLiteral("templateCtrV1"));
    m_templateCtrV1->setStrTitle(kVideoTab);
    // The video tab starts selected, and the DVD tab stays hidden until setDvdExportView gives it
    // a page.
    m_templateCtrV1->setIsSelect(true);
    m_templateCtrV2 = new TemplateViewItem(m_window);
    m_templateCtrV2->setObjectName(QStringLiteral("templateCtrV2"));
    m_templateCtrV2->setStrTitle(kDVDTab);
    m_templateCtrV2->hide();
    for (TemplateViewItem *tab : {m_templateCtrV1, m_templateCtrV2}) {
        tab->setFixedSize(tab->sizeHint());
        // Both tabs report their title on click; typeClickAction ignores the DVD title while no
        // DVD page exists.
        tab->setDelegate([this](const QString &title) { typeClickAction(title); });
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);

    m_vBackView = new QWidget(m_window);
    m_pages = new QStackedLayout(m_vBackView);
    // The video page is added first, so the stack shows it before any DVD page is set.
    m_vExportVideo = p_makeVideoPage();
    m_vExportVideo->setObjectName(QStringLiteral("vExportVideo"));
    m_pages->addWidget(m_vExportVideo);

    auto *bottom = new MenuBottomAreaView(m_window);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 10, 16, 10);
    bottomLayout->addStretch(1);
    m_exportButton = new QPushButton(QStringLiteral("Export"), bottom);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    // Return in a field ends its editing; it must not start an export.
    m_exportButton->setAutoDefault(false);
    bottomLayout->addWidget(m_exportButton);
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportToVideoFile(); });

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(16, 0, 16, 0);
    tabRow->addLayout(tabs);
    layout->addLayout(tabRow);
    layout->addWidget(m_vBackView, 1);
    layout->addWidget(bottom);
    changeWindowBarToBlack(m_window);

    // Fills the codec pop-ups for the first format; setting the slider's range and value
    // afterwards can emit valueChanged, which reruns p_showUsedSettings through
    // changeVideoBitrateBtn.
    changeVideoFormatAction();
    m_videoBitrateBtn->setRange(int(kMinVideoBitrate), int(kMaxVideoBitrate));
    m_videoBitrateBtn->setValue(int(kDefaultVideoBitrate));
    // Refreshes the shown settings even when the slider's value did not change and so emitted
    // nothing.
    loadVideoBitrateSettings();
}

QWidget *ExportWndCtrl::p_makeVideoPage()
{
    auto *page = new QWidget(m_vBackView);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    m_formatBtn = new QComboBox(page);
    m_formatBtn->setObjectName(QStringLiteral("formatBtn"));
    // Formats are listed upper-case; formatName hands the shown text to
    // ExportFormatSettings::formatName to get the container back.
    for (const QString &format : allowVideoFormats())
        m_formatBtn->addItem(format.toUpper());
    m_codecBtn = new QComboBox(page);
    m_codecBtn->setObjectName(QStringLiteral("codecBtn"));
    m_resolutionLabel = new QLabel(page);
    m_resolutionLabel->setObjectName(QStringLiteral("resolutionLabel"));
    // Starts at 30, the same as m_framerate's initial value.
    m_videoFramerateLabel = new QLineEdit(QStringLiteral("30"), page);
    m_videoFramerateLabel->setObjectName(QStringLiteral("videoFramerateLabel"));
    m_videoFramerateLabel->setFixedWidth(70);
    m_videoBitrateBtn = new QSlider(Qt::Horizontal, page);
    m_videoBitrateBtn->setObjectName(QStringLiteral("videoBitrateBtn"));
    m_videoBitrateLabel = new QLineEdit(page);
    m_videoBitrateLabel->setObjectName(QStringLiteral("videoBitrateLabel"));
    m_videoBitrateLabel->setFixedWidth(70);
    m_audioCodecBtn = new QComboBox(page);
    m_audioCodecBtn->setObjectName(QStringLiteral("audioCodecBtn"));
    m_audioSampleBtn = new QComboBox(page);
    m_audioSampleBtn->setObjectName(QStringLiteral("audioSampleBtn"));
    // The first item of each list is the initial choice; choice() reads only the number before the
    // space.
    m_audioSampleBtn->addItems({QStringLiteral("44100 Hz"), QStringLiteral("48000 Hz"), QStringLiteral("32000 Hz"),
                                QStringLiteral("22050 Hz")});
    m_audioChannelBtn = new QComboBox(page);
    m_audioChannelBtn->setObjectName(QStringLiteral("audioChannelBtn"));
    m_audioChannelBtn->addItems({QStringLiteral("2 Channels"), QStringLiteral("1 Channel")});
    m_audioBitrateBtn = new QComboBox(page);
    m_audioBitrateBtn->setObjectName(QStringLiteral("audioBitrateBtn"));
    m_audioBitrateBtn->addItems({QStringLiteral("128 kbps"), QStringLiteral("192 kbps"), QStringLiteral("256 kbps"),
                                 QStringLiteral("320 kbps"), QStringLiteral("96 kbps"), QStringLiteral("64 kbps")});
    m_exportVideoLengthLabel = new QLabel(page);
    m_exportVideoLengthLabel->setObjectName(QStringLiteral("exportVideoLengthLabel"));
    m_exportVideoSizeLabel = new QLabel(page);
    m_exportVideoSizeLabel->setObjectName(QStringLiteral("exportVideoSizeLabel"));
    for (QComboBox *box : {m_formatBtn, m_codecBtn, m_audioCodecBtn, m_audioSampleBtn, m_audioChannelBtn, m_audioBitrateBtn})
        box->setMinimumWidth(150);

    // row is captured by reference, so each addRow and the hand-built bit rate row take the next
    // grid row in turn.
    int row = 0;
    auto addRow = [&](const QString &name, QWidget *field, const QString &unit = QString()) {
        grid->addWidget(nameLabel(name, page), row, 0);
        auto *line = new QHBoxLayout;
        line->addWidget(field);
        if (!unit.isEmpty())
            line->addWidget(new QLabel(unit, page));
        line->addStretch(1);
        grid->addLayout(line, row++, 1);
    };
    addRow(QStringLiteral("Format:"), m_formatBtn);
    addRow(QStringLiteral("Video codec:"), m_codecBtn);
    addRow(QStringLiteral("Resolution:"), m_resolutionLabel);
    addRow(QStringLiteral("Frame rate:"), m_videoFramerateLabel, QStringLiteral("fps"));
    // The bit rate row is built by hand because the slider stretches and sits beside its own text
    // field and unit.
    grid->addWidget(nameLabel(QStringLiteral("Video bit rate:"), page), row, 0);
    auto *bitrate = new QHBoxLayout;
    bitrate->addWidget(m_videoBitrateBtn, 1);
    bitrate->addWidget(m_videoBitrateLabel);
    bitrate->addWidget(new QLabel(QStringLiteral("kbps"), page));
    grid->addLayout(bitrate, row++, 1);
    addRow(QStringLiteral("Audio codec:"), m_audioCodecBtn);
    addRow(QStringLiteral("Sample rate:"), m_audioSampleBtn);
    addRow(QStringLiteral("Channels:"), m_audioChannelBtn);
    addRow(QStringLiteral("Audio bit rate:"), m_audioBitrateBtn);
    addRow(QStringLiteral("Length:"), m_exportVideoLengthLabel);
    addRow(QStringLiteral("Estimated size:"), m_exportVideoSizeLabel);
    grid->setColumnStretch(1, 1);
    // A stretching empty row below the last field keeps the rows packed at the top.
    grid->setRowStretch(row, 1);
    m_videoBitrateBtn->setMinimumWidth(240);

    // activated fires only on the user's picks, so refilling the codec lists in code does not
    // rerun these handlers.
    connect(m_formatBtn, &QComboBox::activated, this, [this] { changeVideoFormatAction(); });
    connect(m_codecBtn, &QComboBox::activated, this, [this] { p_showUsedSettings(); });
    connect(m_audioCodecBtn, &QComboBox::activated, this, [this] { p_showUsedSettings(); });
    connect(m_videoBitrateBtn, &QSlider::valueChanged, this, [this] { changeVideoBitrateBtn(); });
    // The text fields apply only when editing finishes; exportToVideoFile applies a field that
    // still has focus itself.
    connect(m_videoBitrateLabel, &QLineEdit::editingFinished, this, [this] { changeVideoBitrateLabel(); });
    connect(m_videoFramerateLabel, &QLineEdit::editingFinished, this, [this] { changeVideoFramerateLabel(); });
    return page;
}

void ExportWndCtrl::setDvdExportView(QWidget *view, MovieHandler exportMovie, std::function<void()> pageShown)
{
    // The old page leaves the stack at once, but its deletion waits for the event loop, so a call
    // made from inside that page does not delete it under itself.
    if (m_vExportDVD) {
        m_pages->removeWidget(m_vExportDVD);
        m_vExportDVD->deleteLater();
    }
    m_vExportDVD = view;
    // The handlers are kept only together with a page; a null view clears them, so exportMovie and
    // typeClickAction call nothing left over from a removed page.
    m_dvdExportMovie = view ? std::move(exportMovie) : MovieHandler();
    m_dvdPageShown = view ? std::move(pageShown) : std::function<void()>();
    if (view) {
        view->setParent(m_vBackView);
        m_pages->addWidget(view);
    }
    m_templateCtrV2->setVisible(view != nullptr);
    // Always returns to the video tab, so a removed DVD page is never left current.
    typeClickAction(kVideoTab);
}

void ExportWndCtrl::typeClickAction(const QString &title)
{
    // Both tabs are deselected first; an unknown title, or the DVD title while there is no page,
    // leaves neither selected and the current page unchanged.
    m_templateCtrV1->setIsSelect(false);
    m_templateCtrV2->setIsSelect(false);
    if (title == kVideoTab) {
        m_templateCtrV1->setIsSelect(true);
        m_pages->setCurrentWidget(m_vExportVideo);
        // The bottom bar holding the Export button serves the video page only.
        m_exportButton->parentWidget()->setVisible(true);
    } else if (title == kDVDTab && m_vExportDVD) {
        // The DVD page is told before it becomes the current page.
        if (m_dvdPageShown)
            m_dvdPageShown();
        m_templateCtrV2->setIsSelect(true);
        m_pages->setCurrentWidget(m_vExportDVD);
        // The DVD page has its own bottom bar and buttons.
        m_exportButton->parentWidget()->setVisible(false);
    }
}

QString ExportWndCtrl::formatName() const
{
    return ExportFormatSettings::formatName(m_formatBtn->currentText());
}

void ExportWndCtrl::changeVideoFormatAction()
{
    // Each format change refills both codec lists with that container's codecs, which resets each
    // codec choice to its list's first entry.
    const QString container = formatName();
    m_codecBtn->clear();
    m_codecBtn->addItems(videoCodecsOf(container));
    m_audioCodecBtn->clear();
    m_audioCodecBtn->addItems(audioCodecsOf(container));
    p_showUsedSettings();
}

namespace {

// The user's choice in a sound pop-up, also while it shows a value a codec imposes.
QString chosenText(const QComboBox *box)
{
    // chosenIndex is set only while showImposed shows an imposed value; the index is then -1 and
    // currentText is empty, so the kept item is read instead.
    const QVariant kept = box->property("chosenIndex");
    return kept.isValid() ? box->itemText(kept.toInt()) : box->currentText();
}

// Shows imposed (what the codec writes whatever is chosen) in place of the user's choice,
// disabled; an empty imposed gives the choice back.
void showImposed(QComboBox *box, const QString &imposed)
{
    // Signals are blocked so these index changes are not taken as user picks.
    const QSignalBlocker quiet(box);
    const QVariant kept = box->property("chosenIndex");
    if (imposed.isEmpty()) {
        if (kept.isValid())
            box->setCurrentIndex(kept.toInt());
        box->setProperty("chosenIndex", QVariant());
        box->setEnabled(true);
        return;
    }
    // The pick is saved only on the first imposition; a second imposed value would otherwise save
    // -1 as the choice.
    if (!kept.isValid())
        box->setProperty("chosenIndex", box->currentIndex());
    // At index -1 the combo box shows its placeholder text, which is how the imposed value
    // appears.
    box->setPlaceholderText(imposed);
    box->setCurrentIndex(-1);
    box->setEnabled(false);
}

int channelCount(qint64 layout)
{
    // The layout is treated as a bit mask with one bit per channel, so a mask with two bits set
    // gives 2.
    return std::popcount(quint64(layout));
}

} // namespace

ExportFormatSettings::Choice ExportWndCtrl::choice() const
{
    Choice c;
    c.container = formatName();
    // Codecs come from currentText, while the sound values go through chosenText, so an imposed
    // display never replaces the user's pick.
    c.videoCodec = m_codecBtn->currentText();
    c.audioCodec = m_audioCodecBtn->currentText();
    // The frame rate comes from m_framerate, the last accepted entry, not from the field, which
    // may hold unfinished text or show the used rate.
    c.framerate = m_framerate;
    c.videoBitrate = m_videoBitrateBtn->value();
    c.videoSize = m_timeline_movie ? m_timeline_movie->videoSize() : QSizeF();
    // "48000 Hz" gives 48000, "2 Channels" gives 2 and "128 kbps" gives 128.
    c.sampleRate = leadingNumber(chosenText(m_audioSampleBtn));
    c.channels = leadingNumber(chosenText(m_audioChannelBtn));
    c.audioKbits = leadingNumber(chosenText(m_audioBitrateBtn));
    return c;
}

ZKFFMovieFileOutputFormat ExportWndCtrl::exportOutputVideoFormat() const
{
    return ExportFormatSettings::exportOutputVideoFormat(choice());
}

void ExportWndCtrl::changeVideoBitrateBtn()
{
    loadVideoBitrateSettings();
}

void ExportWndCtrl::changeVideoBitrateLabel()
{
    // The typed text is parsed with the slider's value as fallback; QSlider clamps any value
    // outside its range, and p_showUsedSettings then rewrites the field from the used format.
    const double value = videoBitrateFromText(m_videoBitrateLabel->text(), m_videoBitrateBtn->value());
    m_videoBitrateBtn->setValue(int(value));
    loadVideoBitrateSettings();
}

void ExportWndCtrl::changeVideoFramerateLabel()
{
    // An unreadable entry keeps the previous rate; the field is then rewritten with the rate
    // actually used.
    m_framerate = framerateFromText(m_videoFramerateLabel->text(), m_framerate);
    p_showUsedSettings();
}

void ExportWndCtrl::loadVideoBitrateSettings()
{
    p_showUsedSettings();
}

void ExportWndCtrl::changeVideoResolutionLabel()
{
    p_showUsedSettings();
}

void ExportWndCtrl::changeVideoDurationLabel()
{
    // Without a movie the length shows as zero seconds.
    const double seconds = m_timeline_movie ? zk_ff_time_to_double(m_timeline_movie->duration()) : 0;
    m_exportVideoLengthLabel->setText(durationText(seconds));
    loadVideoBitrateSettings();
}

void ExportWndCtrl::p_showUsedSettings()
{
    const Choice c = choice();
    // asked is what the controls request and used is what the converter will apply; where a codec
    // fixes a value the two differ, and that difference decides which controls stay editable.
    const ZKFFMovieFileOutputFormat asked = ExportFormatSettings::exportOutputVideoFormat(c);
    const ZKFFMovieFileOutputFormat used = usedOutputFormat(c);
    // The field shows the used rate divided by 1000 with no decimals, so 2500000 shows as 2500.
    m_videoBitrateLabel->setText(QString::asprintf("%.0f", used.video_bitrate / 1000.0));
    // A codec with a fixed bit rate (DV) makes the slider meaningless.
    const bool ownRate = used.video_bitrate == asked.video_bitrate;
    m_videoBitrateBtn->setEnabled(ownRate);
    m_videoBitrateLabel->setEnabled(ownRate);
    // The shown rate is framerate over frameTime, with max keeping the divisor at least 1; 30000
    // over 1001 gives about 29.97.
    m_videoFramerateLabel->setText(framerateText(double(used.framerate) / std::max(1, used.frameTime)));
    m_resolutionLabel->setText(m_timeline_movie ? resolutionText(QSizeF(used.width, used.height)) : QString());
    const double seconds = m_timeline_movie ? zk_ff_time_to_double(m_timeline_movie->duration()) : 0;
    // The estimate uses the used video bit rate, not the slider's, and a length of 0 when there is
    // no movie.
    m_exportVideoSizeLabel->setText(upperBoundSizeText(estimatedBytes(seconds, used.video_bitrate)));
    // A codec with fixed sound settings (DV) shows what it writes.
    showImposed(m_audioSampleBtn,
                used.sample_rate != asked.sample_rate ? QStringLiteral("%1 Hz").arg(used.sample_rate) : QString());
    // Channels are compared by count, not by layout value, so a different layout with the same
    // number of channels imposes nothing.
    const int channels = channelCount(used.channel_layout);
    showImposed(m_audioChannelBtn, channels != channelCount(asked.channel_layout)
                                       ? (channels == 1 ? QStringLiteral("1 Channel") : QStringLiteral("%1 Channels").arg(channels))
                                       : QString());
}

void ExportWndCtrl::exportMovie(const std::shared_ptr<VETimelineExportMovie> &movie)
{
    // The movie is held only for this export; pending work from an earlier run is cleared before
    // the window shows.
    m_timeline_movie = movie;
    m_pendingPath.clear();
    m_pendingFlow.reset();
    // The DVD page is told the movie before the window shows.
    if (m_dvdExportMovie)
        m_dvdExportMovie(movie);
    changeVideoResolutionLabel();
    changeVideoDurationLabel();
    // Blocks until the dialog closes; the Export button and handOverFlow record work before they
    // accept, while any other way of closing leaves nothing pending.
    m_window->exec();
    if (!m_pendingPath.isEmpty()) {
        // The converter is built only after the window has closed, from the format captured when
        // Export was pressed.
        auto converter = std::make_shared<VETimelineExportMovieConverter>();
        converter->setTimeline(m_timeline_movie);
        converter->setMovieOutputFormat(m_pendingFormat);
        converter->setPath(m_pendingPath);
        m_pendingPath.clear();
        qCInfo(hlLog) << "start";
        m_progressCtrl->setCustomProgressText(QStringLiteral("Exporting to Video …"));
        m_progressCtrl->convertVideoWithConverter(converter);
    }
    // std::exchange takes the flow and clears the member in one step, so the flow runs at most
    // once per export.
    if (const auto flow = std::exchange(m_pendingFlow, nullptr))
        m_progressCtrl->runFlow(flow);
    // Drops the movie so this controller holds it no longer than the export lasts.
    m_timeline_movie.reset();
}

void ExportWndCtrl::handOverFlow(std::shared_ptr<ConvertProgressFlow> flow)
{
    // The flow is only stored here; it runs once exec returns inside exportMovie.
    m_pendingFlow = std::move(flow);
    m_window->done(QDialog::Accepted);
}

void ExportWndCtrl::exportToVideoFile()
{
    // Takes a value still being typed.
    if (m_videoFramerateLabel->hasFocus())
        changeVideoFramerateLabel();
    if (m_videoBitrateLabel->hasFocus())
        changeVideoBitrateLabel();
    // The proposal is the project name, or "Untitled" when it is empty, plus a dot and the
    // container name.
    const QString container = formatName();
    const QString project = m_strProjectName.isEmpty() ? QStringLiteral("Untitled") : m_strProjectName;
    const QString proposed = project + QLatin1Char('.') + container;
    // With no save panel, or when the user cancels it, the path is empty and the window stays open
    // with nothing pending.
    QString path = m_savePanel ? m_savePanel(m_window, container, proposed) : QString();
    if (path.isEmpty())
        return;
    // The converter picks the container from the extension: it must be the chosen one.
    if (QFileInfo(path).suffix().toLower() != container)
        path += QLatin1Char('.') + container;
    // With container mov, "clip.txt" became "clip.txt.mov" above, while "clip.MOV" was kept
    // because the suffix is compared lower-cased.
    m_pendingFormat = exportOutputVideoFormat();
    m_pendingPath = path;
    // Closing the dialog lets exec return in exportMovie, which then starts the conversion.
    m_window->done(QDialog::Accepted);
    qCInfo(hlLog) << "close setting";
}

QString ExportWndCtrl::p_defaultSavePanel(QWidget *window, const QString &container, const QString &fileName)
{
    // A save dialog that filters on the container's extension and adds it when the user types a
    // name without one.
    HLFilePanel panel(window, HLFilePanel::Save, QStringLiteral("Export to Video"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setNameFilter(QStringLiteral("%1 movie (*.%2)").arg(container.toUpper(), container));
    panel.setDefaultSuffix(container);
    panel.selectFile(fileName);
    // A cancel, or acceptance with no file, returns an empty string, which exportToVideoFile takes
    // as no export.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().first();
}
