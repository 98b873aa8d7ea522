/*
 * Installs the wheel-needs-focus filter when it is constructed, and wraps every event delivery so
 * that an HLAssertionFailure escaping a handler is logged and reported instead of ending the
 * program. The report defaults to showFailureAlert and can be replaced.
 */
#include "app/HLApplication.h"

#include "Platform/Foundation/HLAssert.h"
#include "widgets/HLAlert.h"
#include "widgets/HLWheelNeedsFocus.h"

#include <QMessageBox>

HLApplication::HLApplication(int &argc, char **argv) : QApplication(argc, argv), m_report(showFailureAlert)
{
    HLWheelNeedsFocus::install();
}

bool HLApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const HLAssertionFailure &failure) {
        const QString message = QString::fromStdString(failure.what());
        qWarning("Action stopped by an internal error: %s", failure.what());
        // Shown once the failed event has unwound, not from inside it.
        QMetaObject::invokeMethod(this, [this, message] { m_report(message); }, Qt::QueuedConnection);
        return false;
    }
}

void HLApplication::showFailureAlert(const QString &message)
{
    HLAlert alert(QMessageBox::Critical, applicationDisplayName(), tr("The action could not be completed."),
                  QMessageBox::Ok, activeWindow());
    alert.setInformation(tr("An internal check failed (%1), so the action was stopped before it finished.").arg(message));
    alert.exec();
}
