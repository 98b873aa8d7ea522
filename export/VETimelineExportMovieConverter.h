#pragma once

#include "Frameworks/Korvane/ZKFFMovieFileOutputFormat.h"
#include "Platform/Foundation/HLAtomicProperty.h"
#include "Platform/Foundation/HLJob.h"

#include <QString>

#include <functional>
#include <memory>

class HLJobStages;
class VETimelineExportMovie;
class ZKVideoConverter;

// One movie export as two conversions: the project's mixed sound into a temporary lossless
// "m4a" file, then the movie with that file as its sound into the output file. To its callers
// it is one job: start it, poll isFinished, read progress, cancel at any time. A job that
// fails or is cancelled leaves neither the temporary file nor an output file behind (an older
// file of the name stays as it was); a failure says why in errorString. Putting the complete
// movie in place is the job's point of no return: a cancel after it comes too late, and the
// job succeeds.
class VETimelineExportMovieConverter
{
public:
    VETimelineExportMovieConverter();
    ~VETimelineExportMovieConverter(); // cancels a running job and waits for it
    VETimelineExportMovieConverter(const VETimelineExportMovieConverter &) = delete;
    VETimelineExportMovieConverter &operator=(const VETimelineExportMovieConverter &) = delete;

    std::shared_ptr<VETimelineExportMovie> timeline() const { return m_timeline.get(); }
    void setTimeline(const std::shared_ptr<VETimelineExportMovie> &movie) { m_timeline.set(movie); }
    QString path() const { return m_path.get(); }
    void setPath(const QString &path) { m_path.set(path); }
    ZKFFMovieFileOutputFormat movieOutputFormat() const { return m_movieOutputFormat.get(); }
    void setMovieOutputFormat(const ZKFFMovieFileOutputFormat &format) { m_movieOutputFormat.set(format); }

    // Starts the job on a thread of its own and returns at once. Only once.
    void startConvert();
    // Does the whole export on the calling thread instead, reporting into state: for a caller
    // that runs it as a part of its own job. Once, and not besides startConvert. Putting the
    // movie in place commits state (HLJobState::commit), which then takes no cancel: a caller
    // whose job goes on after the export hands it a part's state.
    bool run(HLJobState &state);
    // The job has ended: done, cancelled or failed, with its files cleaned up.
    bool isFinished() const { return m_job.state().isFinished(); }
    bool isCancelled() const { return m_job.state().isCancelled(); }
    // Reaches the running pass within one poll of the job; nothing once the movie is in place.
    void cancel() { m_job.cancel(); }
    // 0.1 for the sound pass, 0.89 for the movie pass; 0.99 at the end.
    double progress() const;
    // Why the job failed; empty while it runs, after success and after a cancel.
    QString errorString() const { return m_job.state().errorString(); }
    // The export as a job, for a caller that runs it as one stage of its own.
    std::shared_ptr<HLJobState> jobState() const { return m_job.sharedState(); }
    // The tests' seams, on the job's thread: before runs once the movie is complete, just before
    // the job decides whether to put it in place; after, once it has committed to it, before the
    // movie is moved into place and the job ends.
    void setBeforeKeeping(std::function<void()> hook) { m_beforeKeeping = std::move(hook); }
    void setAfterKeeping(std::function<void()> hook) { m_afterKeeping = std::move(hook); }

    // The converter of the movie pass: the movie source as its only segment.
    static std::shared_ptr<ZKVideoConverter> convert_movie(const std::shared_ptr<VETimelineExportMovie> &movie,
                                                           const ZKFFMovieFileOutputFormat &format,
                                                           const QString &path);
    // The converter of the sound pass: the mixer, with the movie's final fade, into a lossless
    // file at path.
    static std::shared_ptr<ZKVideoConverter> convert_audio(const std::shared_ptr<VETimelineExportMovie> &movie,
                                                           const QString &path);

private:
    // Takes the settings and makes the two passes, before the work runs.
    void p_prepare();
    bool p_run(HLJobState &state);
    // Runs one pass here to its end as the running stage; false when it failed or was cancelled.
    static bool runPass(HLJobStages &stages, const std::shared_ptr<ZKVideoConverter> &converter);

    HLAtomicProperty<std::shared_ptr<VETimelineExportMovie>> m_timeline;
    HLAtomicProperty<QString> m_path;
    HLAtomicProperty<ZKFFMovieFileOutputFormat> m_movieOutputFormat;
    // Made by p_prepare before the work runs, read by the work only.
    std::shared_ptr<VETimelineExportMovie> m_movie;
    std::shared_ptr<ZKVideoConverter> m_audioPass;
    std::shared_ptr<ZKVideoConverter> m_moviePass;
    QString m_audioPath;
    QString m_outputPath;
    QString m_startError;
    std::function<void()> m_beforeKeeping;
    std::function<void()> m_afterKeeping;

    HLJob m_job;
};
