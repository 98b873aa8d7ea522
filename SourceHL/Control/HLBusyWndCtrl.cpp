#include "SourceHL/Control/HLBusyWndCtrl.h"

#include "Platform/Foundation/HLAssert.h"
#include "Platform/Foundation/HLDispatch.h"
#include "SourceHL/Control/HLSheet.h"
#include "SourceHL/Control/HLWindowBusy.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

HLBusyWndCtrl &HLBusyWndCtrl::sharedBusyWndCtrl()
{
    static HLBusyWndCtrl shared;
    return shared;
}

void HLBusyWndCtrl::p_makeWindow()
{
    // Belongs to the window it is shown on, so it goes with that window.
    m_window = new HLSheet;
    m_window->setObjectName(QStringLiteral("HLBusyWndCtrl"));
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(24, 20, 24, 20);
    auto *progress = new QProgressBar(m_window);
    progress->setRange(0, 0); // indeterminate: it moves while the sheet is up
    progress->setTextVisible(false);
    progress->setFixedWidth(220);
    layout->addWidget(progress);
    m_cancelButton = new QPushButton(QObject::tr("Cancel"), m_window);
    m_cancelButton->setObjectName(QStringLiteral("HLBusyCancel"));
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
    QObject::connect(m_cancelButton, &QPushButton::clicked, m_window, [this] {
        // Once: the work is stopping, and the sheet goes when it has.
        m_cancelButton->setEnabled(false);
        if (const auto cancel = std::exchange(m_cancel, {}))
            cancel();
    });
    m_window->setCancelButton(m_cancelButton);
}

void HLBusyWndCtrl::startBusingOn(QWidget *window, std::function<void()> cancel)
{
    QPointer<QWidget> target(window);
    HLDispatch::onMain([this, target, cancel = std::move(cancel)] {
        if (!m_window)
            p_makeWindow();
        m_cancel = cancel;
        m_cancelButton->setVisible(bool(cancel));
        m_cancelButton->setEnabled(true);
        HLWindowBusy::showSheet(m_window, target);
    }, HLDispatch::isMainThread());
}

void HLBusyWndCtrl::stopBusing()
{
    HLDispatch::onMain([this] { p_takeDown(); }, HLDispatch::isMainThread());
}

void HLBusyWndCtrl::stopBusingAfter(const std::function<void()> &result, const std::function<void()> &failed)
{
    HL_ASSERT(HLDispatch::isMainThread(), "wrong thread");
    try {
        result();
    } catch (...) {
        p_takeDown();
        failed();
        throw;
    }
    p_takeDown();
}

void HLBusyWndCtrl::p_takeDown()
{
    m_cancel = {};
    // The sheet presses no Cancel on its way down: nothing is left to cancel.
    if (m_cancelButton)
        m_cancelButton->setEnabled(false);
    if (m_window)
        HLWindowBusy::takeDownSheet(m_window);
}
