/*
 * Runs a ConvertProgressFlow as an HLJob under an application-modal dialog. runFlow starts the
 * job, and a timer polls its progress into the bar and status line. Escape, Cancel or closing the
 * window cancel the job. The job's finish callback closes the dialog, which ends exec. Then the
 * flow's finish is handed this controller to show what the job left. A rate prompt shared by all
 * controllers follows each written notice.
 */
#include "export/ui/ConvertProgressWindowController.h"

#include "export/ui/ConvertVideoFlow.h"
#include "export/ui/FileManagerReveal.h"
#include "export/ui/UndrawnPhotoQuestion.h"
#include "Platform/Foundation/HLJob.h"
#include "SourceHL/Common/HLFileManager.h"
#include "SourceHL/Common/HLUndrawnPhotos.h"
#include "widgets/HLAlert.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarRange = 1000;
// While a job runs the bar stops short of the end: the end is shown once it has succeeded.
constexpr double kRunningMax = 0.99;
// The polling period of the bar and status line while the modal loop runs.
constexpr int kRefreshMs = 200;

} // namespace

ConvertProgressWindowController::ConvertProgressWindowController(QWidget *parent)
{
    p_makeWindow(parent);
}

ConvertProgressWindowController::~ConvertProgressWindowController()
{
    // A job still running (the window destroyed under it) is stopped before its flow goes.
    m_job.reset();
    delete m_window;
}

void ConvertProgressWindowController::p_makeWindow(QWidget *parent)
{
    m_window = new QDialog(parent);
    m_window->setObjectName(QStringLiteral("ConvertProgressWindowController"));
    m_window->setWindowTitle(QStringLiteral("Export"));
    m_window->setModal(true);
    m_window->setWindowModality(Qt::ApplicationModal);
    // The filter turns Escape and closing the window into a cancel of the job instead of plain
    // dismissal.
    m_window->installEventFilter(this);

    m_convertVideoStatus = new QLabel(m_window);
    m_progressIndicator = new QProgressBar(m_window);
    m_progressIndicator->setRange(0, kBarRange);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMinimumWidth(360);
    m_convertVideoProgressLabel = new QLabel(m_window);
    m_convertVideoProgressLabel->setMinimumWidth(44);
    m_convertVideoProgressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), m_window);
    m_cancelButton->setAutoDefault(false); // Return never cancels an export; Escape does
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(m_convertVideoStatus);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_progressIndicator, 1);
    bar->addWidget(m_convertVideoProgressLabel);
    layout->addLayout(bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    // Fixed at its laid-out size, so changing status text does not resize the window.
    m_window->setFixedSize(m_window->sizeHint());

    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    // Each tick refreshes both the status line and the bar.
    connect(m_refresh, &QTimer::timeout, this, [this] { updateBurnProgress(); });
}

bool ConvertProgressWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: while the window is being destroyed it still sends events here,
    // and m_window must not be looked at then.
    const bool keyOrClose = event->type() == QEvent::KeyPress || event->type() == QEvent::Close;
    // Only the dialog's own key and close events are handled, and only while a job exists;
    // everything else passes to the base filter.
    if (keyOrClose && m_job && watched == m_window) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        // A close while the job runs becomes a cancel and is refused; the window then closes only
        // when the job's finish calls done.
        if (event->type() == QEvent::Close && !m_job->state().isFinished()) {
            cancel();
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ConvertProgressWindowController::convertVideoWithConverter(
    const std::shared_ptr<VETimelineExportMovieConverter> &converter)
{
    runFlow(std::make_shared<ConvertVideoFlow>(converter));
}

void ConvertProgressWindowController::runFlow(const std::shared_ptr<ConvertProgressFlow> &flow)
{
    // Reset on each run, so one controller can run several flows in turn.
    m_isCancelled = false;
    m_flow = flow;
    m_cancelButton->setEnabled(true);
    updateConvertVideoStatus();
    updateProgressWithValue(0);
    // A photo the flow's slideshow cannot draw is asked about over this window while the job runs.
    const auto question = std::make_shared<UndrawnPhotoQuestion>(m_window);
    // The job captures the flow and the question by shared pointer, so both live as long as the
    // job does.
    m_job = std::make_unique<HLJob>([flow, question](HLJobState &state) {
        // For as long as run executes, this connects the flow's undrawn-photo record to the
        // question, which is asked over this window with the job's state.
        const HLUndrawnPhotos::Asking asking(
            flow->undrawnPhotos(), [&](const HLUndrawnPhotos::Photo &photo) { return question->goOn(photo, state); },
            state);
        return flow->run(state);
    });
    // The finish callback checks this guarded pointer, so it does not touch a dialog that has been
    // destroyed meanwhile.
    QPointer<QDialog> window = m_window;
    m_job->start([this, window](const HLJobState &state) {
        if (!window)
            return;
        m_refresh->stop();
        // Only success shows 100%; a failure or a cancel keeps the last polled value, capped at
        // 99%.
        if (state.outcome() == HLJobState::Outcome::Succeeded)
            updateProgressWithValue(1.0);
        else
            updateBurnProgress();
        window->done(QDialog::Accepted);
    });
    m_refresh->start();
    // Blocks in the dialog's modal loop until the finish callback calls done.
    m_window->exec();
    m_refresh->stop();
    // The modal loop ends only through the job's finish, so the state is final here.
    m_job->wait();
    // finish runs after the job has fully stopped, with the flow still set so that p_undrawnLines
    // can read its record.
    flow->finish(*this, m_job->state());
    m_flow.reset();
}

void ConvertProgressWindowController::cancel()
{
    // The flag is set even without a job; disabling the button makes a second click do nothing.
    m_isCancelled = true;
    if (m_job)
        m_job->cancel();
    m_cancelButton->setEnabled(false);
}

void ConvertProgressWindowController::updateConvertVideoStatus()
{
    QString text;
    // Burning wins over a custom text; without either, the status reads "Convert Video ...".
    if (m_flow && m_flow->isBurning())
        text = QStringLiteral("%1 ...").arg(QStringLiteral("Burn DVD"));
    else if (!m_customProgressText.isEmpty())
        text = m_customProgressText;
    else
        text = QStringLiteral("%1 ...").arg(QStringLiteral("Convert Video"));
    m_convertVideoStatus->setText(text);
}

void ConvertProgressWindowController::updateBurnProgress()
{
    // Called by the timer and by the finish callback; does nothing before a flow has run.
    if (!m_flow || !m_job)
        return;
    updateConvertVideoStatus();
    // A flow reporting 0.995 still shows 990 of 1000 here, because of the cap at kRunningMax.
    updateProgressWithValue(std::min(m_flow->progress(m_job->state()), kRunningMax));
}

void ConvertProgressWindowController::updateProgressWithValue(double p)
{
    // A NaN or infinite value counts as 0, and the rest is clamped to 0..1. For example, 0.456
    // shows "46%" and a bar value of 456.
    m_progress = std::clamp(std::isfinite(p) ? p : 0.0, 0.0, 1.0);
    m_convertVideoProgressLabel->setText(QString::asprintf("%.0f%%", 100 * m_progress));
    m_progressIndicator->setValue(int(std::lround(m_progress * kBarRange)));
}

void ConvertProgressWindowController::selectOutputDVDFile(const QString &path, const QString &message)
{
    // Nothing is shown for an empty path or for a file that no longer exists.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    HLFileManager::touchFile(path);
    // A revealer set on the controller wins. Otherwise the file manager's reveal is used where it
    // is available, or none, and without one no Show in Folder button is added.
    const Revealer revealer = m_revealer ? *m_revealer
                                         : FileManagerReveal::isAvailable() ? Revealer(&FileManagerReveal::reveal)
                                                                            : Revealer();
    // What it lacks: the photos it could not draw, which the user chose to go on without.
    const QStringList undrawn = p_undrawnLines();
    // With undrawn photos, a fixed sentence is appended to the message and their lines are listed
    // below it.
    HLAlert notice(QMessageBox::Information, QStringLiteral("Export"),
                   undrawn.isEmpty() ? message : message + ' ' + HLUndrawnPhotos::kNotEveryPhoto, QMessageBox::Ok,
                   m_window ? m_window->parentWidget() : nullptr);
    notice.setObjectName(QStringLiteral("writtenNotice"));
    notice.setInformation(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    notice.addList(undrawn);
    // Room for a path on one line, as far as it goes.
    notice.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 360px; }"));
    QPushButton *show = revealer ? notice.addButton(QStringLiteral("Show in Folder"), QMessageBox::ActionRole) : nullptr;
    notice.setDefaultButton(QMessageBox::Ok);
    notice.exec();
    // The revealer runs only when that button was the one clicked; Ok skips it.
    if (show && notice.clickedButton() == show)
        revealer(path);
    // The rate prompt follows every written notice, whichever button closed it.
    showRateApplicationWindow();
}

namespace {
// A function-local static, made on first use and shared by every controller.
ConvertProgressWindowController::RatePrompt &ratePrompt()
{
    static ConvertProgressWindowController::RatePrompt prompt;
    return prompt;
}
} // namespace

void ConvertProgressWindowController::setRatePrompt(RatePrompt prompt)
{
    ratePrompt() = std::move(prompt);
}

void ConvertProgressWindowController::showRateApplicationWindow()
{
    // Nothing happens when no prompt has been set.
    if (ratePrompt())
        ratePrompt()();
}

QStringList ConvertProgressWindowController::p_undrawnLines() const
{
    // Empty once runFlow has reset the flow, and for a flow that renders no slideshow.
    const auto undrawn = m_flow ? m_flow->undrawnPhotos() : nullptr;
    return undrawn ? undrawn->lines() : QStringList();
}

void ConvertProgressWindowController::showFailure(const QString &message, const QString &information)
{
    // Parented to the dialog's parent, like the written notice.
    HLAlert alert(QMessageBox::Warning, QStringLiteral("Export"), message, QMessageBox::Ok,
                  m_window ? m_window->parentWidget() : nullptr);
    alert.setInformation(information);
    alert.exec();
}
