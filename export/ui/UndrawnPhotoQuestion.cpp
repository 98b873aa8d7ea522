/*
 * Lets the render thread ask whether to go on past a photo it cannot draw. goOn builds a factory
 * for a warning alert and passes it to WorkerAlert::ask together with a check, run every 20 ms,
 * that reports whether the job was cancelled. The alert is made on the main thread under the
 * window held in a guarded pointer. If that window has gone, the factory makes nothing, and no
 * question is asked.
 */
#include "export/ui/UndrawnPhotoQuestion.h"

#include "Platform/Foundation/HLJob.h"
#include "Platform/Foundation/HLQuoted.h"
#include "widgets/HLAlert.h"
#include "widgets/WorkerAlert.h"

#include <QPushButton>

#include <chrono>

namespace {

// How often the waiting thread looks for the job's cancel.
constexpr std::chrono::milliseconds kCancelCheck{20};

} // namespace

UndrawnPhotoQuestion::UndrawnPhotoQuestion(QWidget *parent) : m_parent(parent) {}

bool UndrawnPhotoQuestion::goOn(const HLUndrawnPhotos::Photo &photo, const HLJobState &state) const
{
    // The photo and the guarded pointer are copied into the lambda, so the factory does not read
    // this object when it runs.
    const auto make = [photo, parent = m_parent]() -> WorkerAlert::Made {
        // The window went before the main thread came to the question: no one is there to ask.
        if (!parent)
            return {};
        const QString text = QStringLiteral("“%1” cannot be drawn.").arg(hlQuoted(photo.name));
        auto *box = new HLAlert(QMessageBox::Warning, QStringLiteral("Export"), text, QMessageBox::NoButton, parent);
        box->setObjectName(QStringLiteral("undrawnPhotoQuestion"));
        // The alert deletes itself once closed, so the waiting side never has to free it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->setInformation(QStringLiteral("%1\n\nIf you go on, what cannot be drawn of it is left black.")
                                .arg(photo.reason));
        QPushButton *goOn = box->addButton(QStringLiteral("Go On"), QMessageBox::AcceptRole);
        QPushButton *stop = box->addButton(QStringLiteral("Stop"), QMessageBox::RejectRole);
        // Stop is both the Escape and the default button, so Enter or Escape never carries on an
        // export by accident.
        box->setEscapeButton(stop);
        box->setDefaultButton(stop);
        return WorkerAlert::Made{box, goOn};
    };
    // The cancel check reads state by reference, which holds only while goOn is still waiting
    // inside ask.
    return WorkerAlert::ask(make, kCancelCheck, [&](const WorkerAlert::Touch &) { return state.isCancelled(); });
}
