#pragma once

#include "SourceHL/Control/HLOpenOutcome.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HLJob;
class HLResourceItem;
class HLWindowHost;
class QWidget;

// The open project as a document of the main window: new, open, save and save as, with the
// busy sheet over the window while the files are read or written, the question about
// unsaved changes, the title ("Untitled" until saved) and the edited mark.
//
// The model is copied (its pictures shared, not encoded) and switched on the main thread; the
// worker encodes the pictures that are new, writes and reads the files. A save's next step
// (close, new, open) runs only when the save succeeded; a failure is shown with its reason
// and leaves the project, its mark and the old package as they were. What else an open or a
// save has to tell (a damaged picture made again, a copy of a save cut short kept and where)
// is shown after it.
class HLProjectDocument : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void()>;
    // Told once what came of a project handed in from outside.
    using Answer = std::function<void(HLOpenOutcome outcome)>;
    // Asks for a package to open or a path to save to; empty when the user cancels.
    using Panel = std::function<QString(QWidget *window)>;

    explicit HLProjectDocument(HLWindowHost &host);
    ~HLProjectDocument() override;

    // A new, empty project, after the unsaved-changes question.
    void p_new();
    // The open panel, after the unsaved-changes question.
    void p_open();
    // Saves to the open package, or asks for one when the project was never saved. f runs
    // after a successful save.
    void p_save(Completion f = {});
    void p_saveAs(Completion f = {});
    void p_saveProjectTo(const QString &path, Completion f = {});
    // Reads the package in the background and, when it is sound, makes it the open project.
    // The busy sheet's Cancel gives the open up: nothing of the window changes. answered (may
    // be empty) hears what came of it.
    void p_openProjectFrom(const QString &path, Answer answered = {});
    void p_cancelOpen();
    // The unsaved-changes question: true when the project may go (clean, or "Don't Save").
    // "Save" runs save, "Don't Save" close, "Cancel" cancel (each may be empty).
    bool p_closeDirtyProject(const Completion &close, const Completion &save, const Completion &cancel);
    // A package handed in from outside (command line, a second launch). Refused while the
    // window is not free (HLWindowBusy::isFree); asks about unsaved changes first; true when the open started.
    // answered (may be empty) hears once what came of it in the end: refused while busy, not a
    // project, a failed save before it or a failed read are Refused; the user's Cancel (of the
    // question, the save panel or the busy sheet) is Cancelled. A document that goes away
    // first never answers.
    bool tryToOpen(const QString &path, Answer answered = {});
    // The window is being closed (or the program quit): asks about unsaved changes; true
    // when the program may end now. After "Save" it ends once the save succeeded. An open
    // under way is cancelled instead, leaving the window as it was before it.
    bool windowShouldClose();
    // The session is ending (logout): true when it may; with canAsk the user is asked and
    // a chosen save runs to its end first.
    bool sessionMayEnd(bool canAsk);

    bool isDocumentEdited() const;
    // The window is busy (HLWindowBusy): a sheet is up or work such as an import holds it.
    // New, open, save and save as do nothing meanwhile but say so, naming what is under way.
    bool isBusy() const;

    void setOpenPanel(Panel panel) { m_openPanel = std::move(panel); }
    void setSavePanel(Panel panel) { m_savePanel = std::move(panel); }
    // Ends the program (by default: quits the event loop).
    void setTerminate(Completion terminate) { m_terminate = std::move(terminate); }
    void setWriteHooks(HLProjectPackage::WriteHooks hooks) { m_writeHooks = std::move(hooks); }

signals:
    void saveFinished(bool saved);
    void openFinished(bool opened);

private:
    void p_openPanelThenOpen();
    // The package at path holds the snapshot taken at generation with resources: those
    // resources now name the package, and the edited mark stays when edits came since.
    void p_saved(const QString &path, quint64 generation,
                 const std::vector<std::shared_ptr<HLResourceItem>> &resources);
    void p_opened(const QString &path, const HLProjectContents &contents);
    // What keeps the window from a command now, as a sentence.
    QString p_workUnderWay() const;
    // A command that cannot act now says so, and why.
    void p_refuseWhileBusy(const QString &message);
    // The reason (may be empty), then notes in a few lines, each kind once with its count.
    void p_showAlert(const QString &message, const QString &reason, const QStringList &notes = {});
    void p_updateTitle();
    static QString p_defaultOpenPanel(QWidget *window);
    static QString p_defaultSavePanel(QWidget *window);

    HLWindowHost &m_host;
    std::unique_ptr<HLJob> m_job;
    bool m_opening = false;       // m_job is an open, which may be given up
    bool m_openCancelled = false; // and the user gave it up
    Panel m_openPanel;
    Panel m_savePanel;
    Completion m_terminate;
    HLProjectPackage::WriteHooks m_writeHooks;
};
