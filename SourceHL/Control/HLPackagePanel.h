#pragma once

#include "widgets/HLFilePanel.h"

#include <QFileIconProvider>
#include <QString>

// The open and save panels of projects. A package is a folder, but to the user it is one
// document: it shows as a file and is picked, never entered (a double-click or Return on one
// opens it). Naming an existing package in the save panel asks to replace it; a place inside
// a package is never chosen. Each starts where it was last used, Documents the first time.
class HLPackagePanel : public HLFilePanel
{
    Q_OBJECT
public:
    enum Mode { Open, Save };

    HLPackagePanel(QWidget *parent, Mode mode);
    // The package to open or the path to save to once accepted; empty before.
    QString chosenPath() const { return m_chosen; }

    // Runs a window-modal panel; the chosen path, or empty when the user cancels.
    static QString run(QWidget *window, Mode mode);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Icons : public QFileIconProvider
    {
    public:
        using QFileIconProvider::icon;
        QIcon icon(const QFileInfo &info) const override;
        QString type(const QFileInfo &info) const override;
    };

    // A package entered by a double-click or a jump is picked instead.
    void p_entered(const QString &directory);
    bool p_mayReplace(const QString &package);
    void p_choose(const QString &path);
    // The package an item of the panel's views stands for; empty for anything else.
    static QString p_packageAt(const QModelIndex &index);

    Mode m_mode;
    QString m_chosen;
    Icons m_icons;
};
