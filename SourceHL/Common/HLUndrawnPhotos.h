#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class HLJobState;

// The photos a movie or a disc could not draw as they were imported (a file damaged or
// changed since), each once, by the media's name with what its reader said. An export's
// renderers report into it from any thread; the preview's report nowhere and draw what they can.
class HLUndrawnPhotos
{
public:
    struct Photo
    {
        QString name;   // the media's name, as the user knows it
        QString reason; // a sentence that names no file
    };
    // True to go on without the photo. Called on the reporting render thread, which waits for
    // the answer: the job's worker stands while the question is up.
    using Ask = std::function<bool(const Photo &photo)>;

    // One a run: it begins a fresh record. While one lives, each photo reported is asked about
    // once, one question at a time; the answer to stop cancels state, and nothing more is asked.
    class Asking
    {
    public:
        Asking(std::shared_ptr<HLUndrawnPhotos> photos, Ask ask, HLJobState &state);
        ~Asking(); // waits for a question being asked
        Asking(const Asking &) = delete;
        Asking &operator=(const Asking &) = delete;

    private:
        std::shared_ptr<HLUndrawnPhotos> m_photos;
    };

    // Any thread: the photo of file could not be drawn. describe is called only when the file is
    // told for the first time in the run: renderers tell of the same photo every frame.
    void report(const QString &file, const std::function<Photo()> &describe);
    // One line a photo, in the order they were first reported, each quoting the media's name:
    // "“beach”: The file is cut short …".
    QStringList lines() const;
    bool isEmpty() const;

    // Said after what was made when a photo could not be drawn in it.
    static inline const QString kNotEveryPhoto = QStringLiteral("Not every photo could be drawn in it.");

private:
    mutable std::mutex m_mutex;
    std::vector<Photo> m_photos;
    std::set<QString> m_files;
    Ask m_ask;
    std::set<QString> m_asked;
    bool m_stopped = false;
    std::mutex m_question; // held while a question is up
};
