#pragma once

#include <QFileDialog>
#include <QString>

// Every file panel of the program: Qt's widget panel, window-modal over window, its details'
// columns fitted. No panel deletes, renames or moves what it shows: an open panel is read-only;
// a save panel keeps New Folder (the new folder named in place) and nothing else that writes.
class HLFilePanel : public QFileDialog
{
    Q_OBJECT
public:
    enum Use { Open, Save };

    HLFilePanel(QWidget *window, Use use, const QString &title = QString());

    // Runs an open panel for one existing file; the file, or empty when the user cancels.
    static QString openFile(QWidget *window, const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void p_keepFilesAsTheyAre();
    void p_makeFoldersOfTheirOwnName();
    void p_endNamesOnReturnOnly();
    void p_makeFolder();
    void p_fitColumns();
};
