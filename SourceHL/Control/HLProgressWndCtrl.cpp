/*
 * Shows a shared progress sheet with a bar, a "done/all" label and an optional Cancel button.
 * startProgress and updateProgress store the counters on the calling thread, then post the window
 * work to the main thread with the values of that call. The sheet's widgets are built on the first
 * start and reused after that. stopProgress takes the sheet down.
 */
#include "SourceHL/Control/HLProgressWndCtrl.h"

#include "Platform/Foundation/HLDispatch.h"
#include "SourceHL/Control/HLSheet.h"
#include "SourceHL/Control/HLWindowBusy.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

HLProgressWndCtrl &HLProgressWndCtrl::sharedProgressWndCtrl()
{
    // A function-local static is built once, on the first call. Its widgets wait for the first
    // start on the main thread.
    static HLProgressWndCtrl shared;
    return shared;
}

void HLProgressWndCtrl::p_makeWindow()
{
    m_window = new HLSheet;
    m_window->setObjectName(QStringLiteral("HLProgressWndCtrl"));
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(8);
    m_vProgress = new QProgressBar(m_window);
    m_vProgress->setObjectName(QStringLiteral("vProgress"));
    m_vProgress->setRange(0, kBarRange);
    m_vProgress->setTextVisible(false);
    m_vProgress->setFixedWidth(260);
    m_tldProgress = new QLabel(m_window);
    m_tldProgress->setObjectName(QStringLiteral("tldProgress"));
    m_tldProgress->setAlignment(Qt::AlignCenter);
    m_btnCancel = new QPushButton(QObject::tr("Cancel"), m_window);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(m_btnCancel, &QPushButton::clicked, m_window, [this] {
        // Disabling the button before cancel runs stops a second click from running it again; the
        // next startProgress enables it again.
        m_btnCancel->setEnabled(false);
        if (m_blkCancel)
            m_blkCancel();
    });
    layout->addWidget(m_vProgress);
    layout->addWidget(m_tldProgress);
    layout->addWidget(m_btnCancel, 0, Qt::AlignRight);
    m_window->setCancelButton(m_btnCancel);
}

void HLProgressWndCtrl::startProgress(quint64 count, QWidget *window, std::function<void()> cancel)
{
    m_iCount = count;
    m_iIndex = 0;
    // Held as a QPointer, so a window destroyed before the posted call runs reads as null.
    QPointer<QWidget> target(window);
    HLDispatch::onMain([this, target, count, cancel = std::move(cancel)] {
        if (!m_window)
            p_makeWindow();
        m_blkCancel = cancel;
        m_btnCancel->setVisible(bool(cancel));
        m_btnCancel->setEnabled(true);
        HLWindowBusy::showSheet(m_window, target);
        p_updateUI(0, count);
    }, HLDispatch::isMainThread());
}

void HLProgressWndCtrl::updateProgress(qint64 index)
{
    // A negative index counts as nothing done, so -3 becomes 0.
    const quint64 done = quint64(std::max<qint64>(index, 0));
    m_iIndex = done;
    // The values travel with the call: by the time it runs the worker may be further on,
    // or another import may have started.
    HLDispatch::onMain([this, done, count = quint64(m_iCount)] { p_updateUI(done, count); });
}

void HLProgressWndCtrl::stopProgress()
{
    HLDispatch::onMain(
        [this] {
            if (m_window)
                HLWindowBusy::takeDownSheet(m_window);
        },
        HLDispatch::isMainThread());
}

void HLProgressWndCtrl::p_updateUI(quint64 index, quint64 count)
{
    // An update posted before any start has built the sheet does nothing.
    if (!m_window)
        return;
    // A done value past the total is clamped to it. With count 3 and index 1, the fraction is
    // 0.333, the bar is at 333 of 1000, and the label reads "1/3".
    const quint64 done = std::min<quint64>(index, count);
    // Nothing to do is shown as an empty bar rather than 0 / 0.
    const float fraction = count > 0 ? float(done) / float(count) : 0.0f;
    m_vProgress->setValue(int(std::lround(fraction * kBarRange)));
    m_tldProgress->setText(QStringLiteral("%1/%2").arg(done).arg(count));
}
