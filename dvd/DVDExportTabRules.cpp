/*
 * Pure rules for the DVD export tab: how long a menu item's picture shows, which aspect suits a
 * video, the menu's length, the size text and which sound is accepted as music.
 */
#include "dvd/DVDExportTabRules.h"

#include "dvd/DVDProjectAssembly.h"

#include "export/ExportFormatSettings.h"
#include "Frameworks/Korvane/ZKTime.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPictureTime = 5.0;
constexpr double kShortestMenu = 5.0;

} // namespace

double DVDExportTabRules::menuItemPictureTime(qint64 movieTicks)
{
    // Movies shorter than three picture times (15 s) show for 30% of their length, so a 10 s movie
    // gives 3 s.
    if (movieTicks < qint64(3 * kPictureTime * zk_default_time_base()))
        return 0.3 * zk_ff_time_to_double(movieTicks);
    return kPictureTime;
}

bool DVDExportTabRules::prefersWideAspect(QSizeF videoSize)
{
    // Height is held at 1 or more to avoid a division by zero. For 720×576 the ratio is 1.25,
    // nearer 4:3, so the answer is false; a tie also gives false.
    const double ratio = videoSize.width() / std::max(videoSize.height(), 1.0);
    return std::abs(ratio - 4.0 / 3.0) > std::abs(ratio - 16.0 / 9.0);
}

double DVDExportTabRules::exportDVDMenuLength(bool addMenu, int chosenSeconds, qint64 musicTicks)
{
    if (!addMenu)
        return 0.0;
    double length = chosenSeconds;
    // 0 chosen seconds means follow the music, truncated to whole seconds; 3.7 s of music gives 3,
    // which is then raised to the 5 s minimum.
    if (chosenSeconds == 0)
        length = std::trunc(zk_ff_time_to_double(std::max<qint64>(musicTicks, 0)));
    return std::max(length, kShortestMenu);
}

QString DVDExportTabRules::sizeText(qint64 bitrate, qint64 movieTicks, double menuSeconds)
{
    const double seconds = zk_ff_time_to_double(movieTicks) + menuSeconds;
    return ExportFormatSettings::upperBoundSizeText(DVDProjectAssembly::getDvdBitrateToSize(bitrate, seconds));
}

bool DVDExportTabRules::isAcceptedMusic(qint64 durationTicks, bool hasAudio)
{
    // Music must have sound and last more than 0.1 s.
    return hasAudio && durationTicks > qint64(0.1 * zk_default_time_base());
}
