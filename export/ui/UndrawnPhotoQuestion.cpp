#include "export/ui/UndrawnPhotoQuestion.h"

#include "Platform/Foundation/HLDispatch.h"
#include "Platform/Foundation/HLJob.h"
#include "Platform/Foundation/HLQuoted.h"
#include "widgets/HLAlert.h"

#include <QPushButton>

#include <chrono>
#include <future>
#include <memory>

namespace {

// How often the waiting thread looks for the job's cancel.
constexpr std::chrono::milliseconds kCancelCheck{20};

// The alert as both threads see it: the answer is set once on the main thread, the box is
// touched there only.
struct Asked
{
    std::promise<bool> answer;
    bool answered = false;
    QPointer<HLAlert> box;

    void give(bool goOn)
    {
        if (!std::exchange(answered, true))
            answer.set_value(goOn);
    }
};

} // namespace

UndrawnPhotoQuestion::UndrawnPhotoQuestion(QWidget *parent) : m_parent(parent) {}

bool UndrawnPhotoQuestion::goOn(const HLUndrawnPhotos::Photo &photo, const HLJobState &state) const
{
    auto asked = std::make_shared<Asked>();
    std::future<bool> answer = asked->answer.get_future();
    HLDispatch::onMain([asked, photo, parent = m_parent] {
        const QString text = QStringLiteral("“%1” cannot be drawn.").arg(hlQuoted(photo.name));
        auto *box = new HLAlert(QMessageBox::Warning, QStringLiteral("Export"), text, QMessageBox::NoButton, parent);
        box->setObjectName(QStringLiteral("undrawnPhotoQuestion"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->setInformation(QStringLiteral("%1\n\nIf you go on, what cannot be drawn of it is left black.")
                                .arg(photo.reason));
        QPushButton *goOn = box->addButton(QStringLiteral("Go On"), QMessageBox::AcceptRole);
        QPushButton *stop = box->addButton(QStringLiteral("Stop"), QMessageBox::RejectRole);
        box->setEscapeButton(stop);
        box->setDefaultButton(stop);
        QObject::connect(box, &QMessageBox::buttonClicked, box,
                         [asked, goOn](QAbstractButton *clicked) { asked->give(clicked == goOn); });
        QObject::connect(box, &QMessageBox::finished, box, [asked] { asked->give(false); });
        asked->box = box;
        box->show();
    });
    while (answer.wait_for(kCancelCheck) != std::future_status::ready) {
        if (state.isCancelled()) {
            HLDispatch::onMain([asked] {
                if (asked->box)
                    asked->box->reject();
            });
            return false;
        }
    }
    return answer.get();
}
