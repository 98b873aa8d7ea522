/*
 * Collects the photos the renderers could not draw, each file once. While an Asking lives, it puts
 * one question per new file to the user through Ask, and an answer to stop cancels the job. report
 * takes m_mutex in three short spans and never holds it across describe or the question, so other
 * threads can keep reporting while one waits. m_question lets only one question be up at a time.
 */
#include "SourceHL/Common/HLUndrawnPhotos.h"

#include "Platform/Foundation/HLJob.h"
#include "Platform/Foundation/HLQuoted.h"

HLUndrawnPhotos::Asking::Asking(std::shared_ptr<HLUndrawnPhotos> photos, Ask ask, HLJobState &state)
    : m_photos(std::move(photos))
{
    if (!m_photos)
        return;
    // The movie outlives its exports: each tells only of what its own run could not draw.
    std::lock_guard lock(m_photos->m_mutex);
    m_photos->m_photos.clear();
    m_photos->m_files.clear();
    m_photos->m_asked.clear();
    m_photos->m_stopped = false;
    m_photos->m_ask = [ask = std::move(ask), &state](const Photo &photo) {
        if (ask(photo))
            return true;
        state.cancel();
        return false;
    };
}

HLUndrawnPhotos::Asking::~Asking()
{
    if (!m_photos)
        return;
    {
        std::lock_guard lock(m_photos->m_mutex);
        m_photos->m_ask = nullptr;
    }
    // The state the question would cancel is the caller's.
    std::lock_guard question(m_photos->m_question);
}

void HLUndrawnPhotos::report(const QString &file, const std::function<Photo()> &describe)
{
    // toAsk reads shared fields, so it is only called with m_mutex held.
    const auto toAsk = [&] { return m_ask && !m_stopped && !m_asked.count(file); };
    {
        std::lock_guard lock(m_mutex);
        // A file already recorded with nothing to ask returns before describe is called; this is
        // the path taken for every frame after the first.
        if (m_files.count(file) && !toAsk())
            return;
    }
    const Photo photo = describe();
    {
        std::lock_guard lock(m_mutex);
        if (m_files.insert(file).second)
            m_photos.push_back(photo);
        if (!toAsk())
            return;
    }
    std::lock_guard question(m_question);
    Ask ask;
    {
        std::lock_guard lock(m_mutex);
        // Checked again after taking m_question. While this thread waited, another may have asked
        // about this file, or an answer may already have been to stop.
        if (!toAsk())
            return;
        m_asked.insert(file);
        ask = m_ask;
    }
    const bool goOn = ask(photo);
    std::lock_guard lock(m_mutex);
    // A stop holds for the rest of the run: a later answer to go on cannot clear it.
    m_stopped = m_stopped || !goOn;
}

QStringList HLUndrawnPhotos::lines() const
{
    std::lock_guard lock(m_mutex);
    QStringList lines;
    for (const Photo &photo : m_photos)
        lines << QStringLiteral("“%1”: %2").arg(hlQuoted(photo.name), photo.reason);
    return lines;
}

bool HLUndrawnPhotos::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_photos.empty();
}
