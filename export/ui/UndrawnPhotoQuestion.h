#pragma once

#include "SourceHL/Common/HLUndrawnPhotos.h"

#include <QPointer>
#include <QWidget>

class HLJobState;

// The question the progress window asks when the movie or disc being made cannot draw a photo:
// go on without it, or stop. Asked from the render thread, which waits for the answer (or for
// the job's cancel); the alert lives on the main thread, which never waits for it.
class UndrawnPhotoQuestion
{
public:
    explicit UndrawnPhotoQuestion(QWidget *parent);

    // True to go on; false when the user stops or the job is cancelled meanwhile, and without
    // asking once the window it is asked over has gone.
    bool goOn(const HLUndrawnPhotos::Photo &photo, const HLJobState &state) const;

private:
    QPointer<QWidget> m_parent;
};
