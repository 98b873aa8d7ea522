#include "SourceHL/Control/HLProjectDocument.h"

#include "Platform/Foundation/HLArchiveError.h"
#include "Platform/Foundation/HLJob.h"
#include "Platform/Foundation/HLKeyedArchiver.h"
#include "SourceHL/Common/HLEditGate.h"
#include "SourceHL/Control/HLBusyWndCtrl.h"
#include "SourceHL/Control/HLPackagePanel.h"
#include "SourceHL/Control/HLProjectSession.h"
#include "SourceHL/Control/HLWindowHost.h"
#include "SourceHL/Control/HLWindowBusy.h"
#include "SourceHL/Model/Resource/HLResourceItem.h"
#include "SourceHL/Model/Resource/HLResourcePool.h"
#include "widgets/HLAlert.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {

const QSizeF kNewProjectSize(1280, 720);

QString packagePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString withExtension(const QString &path)
{
    const QString extension = QStringLiteral(".") + HLProjectPackage::kArchiveProjectExten;
    return path.endsWith(extension) ? path : path + extension;
}

} // namespace

HLProjectDocument::HLProjectDocument(HLWindowHost &host)
    : m_host(host), m_openPanel(p_defaultOpenPanel), m_savePanel(p_defaultSavePanel),
      m_terminate([] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); })
{
    p_updateTitle();
}

HLProjectDocument::~HLProjectDocument() = default;

bool HLProjectDocument::isBusy() const
{
    return HLWindowBusy::of(m_host.sheetHost()).isBusy();
}

bool HLProjectDocument::isDocumentEdited() const
{
    return m_host.isEdited();
}

void HLProjectDocument::p_updateTitle()
{
    const QString work = m_host.workFolder();
    m_host.showTitle(work.isEmpty() ? tr("Untitled") : HLProjectPackage::displayName(work));
}

bool HLProjectDocument::p_closeDirtyProject(const Completion &close, const Completion &save, const Completion &cancel)
{
    if (!isDocumentEdited())
        return true;
    HLAlert alert(QMessageBox::Warning, QApplication::applicationDisplayName(), tr("Warning"), QMessageBox::NoButton,
                  m_host.sheetHost());
    alert.setWindowModality(Qt::ApplicationModal);
    alert.setInformation(tr("Do you want to save changes to this project before closing? If you don’t save, "
                            "your changes will be lost."));
    QPushButton *saveButton = alert.addButton(tr("Save"), QMessageBox::AcceptRole);
    QPushButton *discardButton = alert.addButton(tr("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(saveButton);
    alert.setEscapeButton(cancelButton);
    alert.exec();
    if (alert.clickedButton() == saveButton) {
        if (save)
            save();
        return false;
    }
    if (alert.clickedButton() == discardButton) {
        if (close)
            close();
        return true;
    }
    if (cancel)
        cancel();
    return false;
}

void HLProjectDocument::p_new()
{
    if (isBusy()) {
        p_refuseWhileBusy(tr("A new project cannot be started now."));
        return;
    }
    m_host.stopPlayingAndEditing();
    const auto fresh = [this] {
        m_host.replaceProject(m_host.emptyProject(kNewProjectSize));
        m_host.setWorkFolder(QString());
        p_updateTitle();
        m_host.setEdited(false);
    };
    if (p_closeDirtyProject({}, [this, fresh] { p_save(fresh); }, {}))
        fresh();
}

void HLProjectDocument::p_open()
{
    if (isBusy()) {
        p_refuseWhileBusy(tr("A project cannot be opened now."));
        return;
    }
    m_host.stopPlayingAndEditing();
    if (p_closeDirtyProject({}, [this] { p_save([this] { p_openPanelThenOpen(); }); }, {}))
        p_openPanelThenOpen();
}

void HLProjectDocument::p_openPanelThenOpen()
{
    const QString path = m_openPanel(m_host.sheetHost());
    if (!path.isEmpty())
        p_openProjectFrom(path);
}

void HLProjectDocument::p_save(Completion f)
{
    m_host.stopPlaying();
    if (!m_host.workFolder().isEmpty())
        p_saveProjectTo(m_host.workFolder(), std::move(f));
    else
        p_saveAs(std::move(f));
}

void HLProjectDocument::p_saveAs(Completion f)
{
    if (isBusy()) {
        p_refuseWhileBusy(tr("The project cannot be saved now."));
        emit saveFinished(false);
        return;
    }
    m_host.stopPlaying();
    const QString path = m_savePanel(m_host.sheetHost());
    if (path.isEmpty())
        return;
    const QString package = withExtension(packagePath(path));
    // Saved inside another package, it would be lost at that package's next save.
    const QString outer = HLProjectPackage::enclosingPackage(QFileInfo(package).path());
    if (!outer.isEmpty()) {
        p_showAlert(tr("The project “%1” could not be saved.").arg(HLProjectPackage::displayName(package)),
                      tr("A project cannot be saved inside the project “%1”.")
                          .arg(HLProjectPackage::displayName(outer)));
        emit saveFinished(false);
        return;
    }
    p_saveProjectTo(package, std::move(f));
}

void HLProjectDocument::p_saveProjectTo(const QString &path, Completion f)
{
    if (isBusy()) {
        p_refuseWhileBusy(tr("The project cannot be saved now."));
        emit saveFinished(false);
        return;
    }
    m_host.stopPlaying();
    // A step of a drag held behind the render goes in first.
    if (m_host.session()->gate().isHoldingSteps())
        m_host.session()->gate().stopPreview();
    const HLProjectSession &session = *m_host.session();
    const QString package = packagePath(path);
    // The snapshot grows with the project: the save's worker takes it, while edits wait for it
    // as they wait for a render. It holds the model as it is now; edits after this point are
    // not in the package.
    struct Taken
    {
        quint64 generation = 0;
        std::vector<std::shared_ptr<HLResourceItem>> resources;
    };
    const auto taken = std::make_shared<Taken>();
    taken->generation = session.gate().iGeneration();
    const HLProjectContents contents = session.contents();
    const auto reading = std::make_shared<HLReadingHold>(session.gate().holdForReading());
    HLBusyWndCtrl::sharedBusyWndCtrl().startBusingOn(m_host.sheetHost());
    const HLProjectPackage::WriteHooks hooks = m_writeHooks;
    const auto notes = std::make_shared<QStringList>(); // a copy of a save cut short kept, and where
    const bool edited = isDocumentEdited();
    m_job = std::make_unique<HLJob>([reading, contents, taken, package, hooks, notes, edited](HLJobState &) {
        std::vector<HLProjectPackage::Media> media; // the worker's own values, never the model's objects
        const QByteArray data = HLProjectPackage::archiveForSave(package, edited, [&] {
            std::shared_ptr<HLKeyedArchiver> snapshot;
            {
                const HLReadingHold hold = std::move(*reading); // the reading ends with this block
                taken->resources = contents.resourceItems();
                // Its pictures are shared; the worker encodes the new ones.
                snapshot = contents.snapshot();
                media = HLProjectPackage::mediaOf(taken->resources);
            }
            return snapshot->encodedData();
        });
        HLProjectPackage::write(data, media, package, hooks, notes.get());
        return true;
    });
    QPointer<HLProjectDocument> self(this);
    // As an open's: the result goes in and the sheet goes down in one call.
    m_job->start([self, package, f, taken, notes](const HLJobState &state) {
        HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
        if (!self) {
            busy.stopBusing();
            return;
        }
        const bool succeeded = state.outcome() == HLJobState::Outcome::Succeeded;
        const QString reason = state.errorString();
        self->m_job.reset();
        // A result that fails to go in is a failed save to whatever waits for it.
        busy.stopBusingAfter(
            [&] {
                if (succeeded)
                    self->p_saved(package, taken->generation, taken->resources);
            },
            [&self] { emit self->saveFinished(false); });
        if (!succeeded) {
            self->p_showAlert(tr("The project “%1” could not be saved.").arg(HLProjectPackage::displayName(package)),
                              reason, *notes);
            emit self->saveFinished(false);
            return;
        }
        if (!notes->isEmpty())
            self->p_showAlert(tr("The project “%1” was saved.").arg(HLProjectPackage::displayName(package)), {}, *notes);
        emit self->saveFinished(true);
        if (f)
            f();
    });
}

void HLProjectDocument::p_saved(const QString &path, quint64 generation,
                                const std::vector<std::shared_ptr<HLResourceItem>> &resources)
{
    const HLProjectSession &session = *m_host.session();
    // Only now that the package is in place does the live model name its media there, and
    // only the media the package holds: one added since has no file there yet.
    session.gate().perform(HLChange::None, [&] {
        for (const auto &resource : resources)
            resource->updateResourceID(HLResourcePool::makeKeyPersistent(resource->strResourceID()));
    });
    m_host.setWorkFolder(path);
    p_updateTitle();
    // Edits made while the save ran are not in the package: the project stays edited.
    if (session.gate().iGeneration() == generation)
        m_host.setEdited(false);
}

void HLProjectDocument::p_openProjectFrom(const QString &path, Answer answered)
{
    if (isBusy()) {
        p_refuseWhileBusy(tr("The project “%1” cannot be opened now.").arg(HLProjectPackage::displayName(path)));
        if (answered)
            answered(HLOpenOutcome::Refused);
        return;
    }
    m_host.stopPlayingAndEditing();
    m_host.session()->gate().stopPreview();
    const QString package = packagePath(path);
    QPointer<HLProjectDocument> self(this);
    const auto opened = std::make_shared<HLProjectContents>();
    const auto notes = std::make_shared<QStringList>(); // what the read mended or kept
    m_job = std::make_unique<HLJob>([package, opened, notes](HLJobState &state) {
        *opened = HLProjectPackage::read(package, notes.get(), &state.cancelToken());
        return true;
    });
    m_opening = true;
    m_openCancelled = false;
    // The open may be given up at any time, from the moment the sheet is up: the window stays
    // as it was before it.
    HLBusyWndCtrl::sharedBusyWndCtrl().startBusingOn(m_host.sheetHost(), [self] {
        if (self)
            self->p_cancelOpen();
    });
    // The result goes in and the sheet goes down in this one call: up to it, a close or Cancel
    // gives the open up; after it, the open is over and a close is a close of the window.
    m_job->start([self, package, opened, notes, answered](const HLJobState &state) {
        HLBusyWndCtrl &busy = HLBusyWndCtrl::sharedBusyWndCtrl();
        if (!self) {
            busy.stopBusing();
            return; // the program is ending: whoever waits hears that end
        }
        const auto finish = [&self, &answered](HLOpenOutcome outcome) {
            if (answered)
                answered(outcome);
            emit self->openFinished(outcome == HLOpenOutcome::Opened);
        };
        // Given up before the window changed: it stays so, however far the read got.
        const bool givenUp =
            state.outcome() == HLJobState::Outcome::Cancelled || std::exchange(self->m_openCancelled, false);
        const bool succeeded = !givenUp && state.outcome() == HLJobState::Outcome::Succeeded;
        const QString reason = state.errorString();
        self->m_job.reset();
        self->m_opening = false;
        // A result that fails to go in is a refusal, the failure's own alert saying why.
        busy.stopBusingAfter(
            [&] {
                if (succeeded)
                    self->p_opened(package, *opened);
            },
            [&finish] { finish(HLOpenOutcome::Refused); });
        if (givenUp) {
            finish(HLOpenOutcome::Cancelled);
            return;
        }
        if (!succeeded) {
            self->p_showAlert(tr("The project could not be opened."), reason);
            finish(HLOpenOutcome::Refused);
            return;
        }
        if (!notes->isEmpty())
            self->p_showAlert(tr("The project “%1” was opened.").arg(HLProjectPackage::displayName(package)), {}, *notes);
        finish(HLOpenOutcome::Opened);
    });
}

void HLProjectDocument::p_cancelOpen()
{
    if (!m_job || !m_opening)
        return;
    m_openCancelled = true;
    m_job->cancel();
}

void HLProjectDocument::p_opened(const QString &path, const HLProjectContents &contents)
{
    m_host.replaceProject(contents);
    m_host.setWorkFolder(path);
    p_updateTitle();
    m_host.setEdited(false);
}

bool HLProjectDocument::tryToOpen(const QString &path, Answer answered)
{
    // Whatever way the attempt ends, the answer is given once.
    const auto answer = [answered = std::make_shared<Answer>(std::move(answered))](HLOpenOutcome outcome) {
        if (const Answer once = std::exchange(*answered, {}))
            once(outcome);
    };
    m_host.stopPlaying();
    // Not while a sheet, work or another window holds the window.
    if (!HLWindowBusy::isFree(m_host.sheetHost())) {
        p_refuseWhileBusy(tr("The project “%1” cannot be opened now.").arg(HLProjectPackage::displayName(path)));
        answer(HLOpenOutcome::Refused);
        return false;
    }
    const QString package = packagePath(path);
    const QFileInfo named(package);
    if (!named.exists() && !named.isSymLink() && named.suffix() != HLProjectPackage::kArchiveProjectExten) {
        p_showAlert(tr("“%1” does not exist.").arg(named.fileName()), tr("There is nothing at “%1”.").arg(package));
        answer(HLOpenOutcome::Refused);
        return false;
    }
    if (named.suffix() != HLProjectPackage::kArchiveProjectExten) {
        p_showAlert(tr("“%1” is not a project.").arg(named.fileName()),
                      tr("Projects are folders whose names end in “.%1”.").arg(HLProjectPackage::kArchiveProjectExten));
        answer(HLOpenOutcome::Refused);
        return false;
    }
    const auto open = [this, package, answer] {
        m_host.stopPlayingAndEditing();
        p_openProjectFrom(package, answer);
    };
    const auto saveThenOpen = [this, open, answer] {
        // A save that fails (its alert says why), or is never made (no place chosen), keeps
        // the project: no open.
        auto failed = std::make_shared<QMetaObject::Connection>();
        *failed = connect(this, &HLProjectDocument::saveFinished, this, [failed, answer](bool saved) {
            QObject::disconnect(*failed);
            if (!saved)
                answer(HLOpenOutcome::Refused);
        });
        p_save(open);
        if (!m_job) {
            QObject::disconnect(*failed);
            answer(HLOpenOutcome::Cancelled);
        }
    };
    if (!p_closeDirtyProject({}, saveThenOpen, [answer] { answer(HLOpenOutcome::Cancelled); }))
        return false;
    open();
    return true;
}

bool HLProjectDocument::windowShouldClose()
{
    // An open is given up, and the window stays as it was before it.
    p_cancelOpen();
    if (isBusy())
        return false; // a sheet is up; closing would lose the work under way
    m_host.stopPlaying();
    const Completion terminate = m_terminate;
    if (!p_closeDirtyProject({}, [this, terminate] { p_save(terminate); }, {}))
        return false;
    terminate();
    return true;
}

bool HLProjectDocument::sessionMayEnd(bool canAsk)
{
    if (!canAsk || !isDocumentEdited())
        return true;
    if (isBusy())
        return false;
    bool saving = false;
    if (p_closeDirtyProject({}, [this, &saving] { p_save(); saving = bool(m_job); }, {}))
        return true;
    if (!saving)
        return false; // cancelled, or no place to save to was chosen
    QEventLoop loop;
    bool saved = false;
    connect(this, &HLProjectDocument::saveFinished, &loop, [&](bool ok) {
        saved = ok;
        loop.quit();
    });
    loop.exec();
    return saved;
}

QString HLProjectDocument::p_workUnderWay() const
{
    if (m_job)
        return m_opening ? tr("A project is being opened.") : tr("The project is being saved.");
    if (!isBusy())
        return tr("Another window is open over it.");
    return m_host.workUnderWay();
}

void HLProjectDocument::p_refuseWhileBusy(const QString &message)
{
    p_showAlert(message, p_workUnderWay() + QLatin1Char(' ') + tr("Try again once that is done."));
}

void HLProjectDocument::p_showAlert(const QString &message, const QString &reason, const QStringList &notes)
{
    HLAlert alert(QMessageBox::Warning, QApplication::applicationDisplayName(), message, QMessageBox::Ok,
                  m_host.sheetHost());
    alert.setWindowModality(Qt::ApplicationModal);
    alert.setInformation(reason);
    alert.addList(notes);
    alert.exec();
}

QString HLProjectDocument::p_defaultOpenPanel(QWidget *window)
{
    return HLPackagePanel::run(window, HLPackagePanel::Open);
}

QString HLProjectDocument::p_defaultSavePanel(QWidget *window)
{
    return HLPackagePanel::run(window, HLPackagePanel::Save);
}
