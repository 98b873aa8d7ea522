/*
 * Runs the program's file panel for the Add commands and returns the paths the user chose. The
 * media panel and the audio panel each remember their own start folder, under the keys AddMedia
 * and AddAudio, so each reopens where that kind was last used. Only the media panel gets name
 * filters, and it opens on the first one.
 */
#include "widgets/HLAddPanel.h"

#include "widgets/HLFilePanel.h"
#include "widgets/HLPanelFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Translates in the HLAddPanel context, so these strings are looked up under that name in the
// translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("HLAddPanel", text);
}

QStringList mediaFilters()
{
    // The first entry is the one selected, so the media panel opens showing every file.
    return {tr("All Files (*)"),
            tr("Photos (*.jpg *.jpeg *.jpe *.jfif *.png *.tif *.tiff *.gif *.bmp *.webp *.heic *.heif)"),
            tr("Videos (*.mp4 *.m4v *.mov *.avi *.mkv *.mpg *.mpeg *.mts *.m2ts *.3gp *.webm *.wmv *.dv *.flv *.vob)"),
            tr("Music (*.mp3 *.m4a *.aac *.wav *.aif *.aiff *.flac *.ogg *.oga *.opus *.wma)")};
}

} // namespace

QStringList hl_runAddPanel(QWidget *window, HLAddPanelKind kind)
{
    const bool media = kind == HLAddPanelKind::Media;
    const QString key = media ? QStringLiteral("AddMedia") : QStringLiteral("AddAudio");
    HLFilePanel panel(window, HLFilePanel::Open);
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setLabelText(QFileDialog::Accept, tr("Add"));
    panel.setDirectory(
        hl_panelStartFolder(key, media ? QStandardPaths::PicturesLocation : QStandardPaths::MusicLocation));
    if (media) {
        panel.setNameFilters(mediaFilters());
        panel.selectNameFilter(mediaFilters().constFirst());
    }
    // A cancel returns an empty list and leaves the remembered folder as it was.
    if (panel.exec() != QDialog::Accepted)
        return {};
    const QStringList files = panel.selectedFiles();
    // The folder of what was chosen: a path typed into the name field leaves the panel's
    // own folder where it was.
    if (!files.isEmpty())
        hl_rememberPanelFolder(key, QFileInfo(files.constFirst()).absolutePath());
    return files;
}
