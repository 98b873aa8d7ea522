/*
 * Builds the converter for one DVD work file and hides which one it is behind DVDConversion.
 * ofMovies sets up the media framework's converter for segment movies and their chapter starts;
 * ofSlideshow sets up the export's converter for a slideshow timeline. Both delete whatever is at
 * the output path while building. The returned object only forwards path and run to the converter
 * it shares.
 */
#include "dvd/DVDConversion.h"

#include "export/VETimelineExportMovieConverter.h"

#include "Frameworks/Korvane/ZKVideoConverter.h"

#include <QFile>

namespace {

// Adapter that holds either converter type by shared pointer and forwards both calls unchanged.
template <class Converter>
class ConverterConversion : public DVDConversion
{
public:
    explicit ConverterConversion(std::shared_ptr<Converter> converter) : m_converter(std::move(converter)) {}
    QString path() const override { return m_converter->path(); }
    bool run(HLJobState &state) override { return m_converter->run(state); }

private:
    std::shared_ptr<Converter> m_converter;
};

} // namespace

std::shared_ptr<DVDConversion> DVDConversion::ofMovies(const std::vector<std::shared_ptr<ZKSegmentMovie>> &movies,
                                                       const QString &path, const ZKFFMovieFileOutputFormat &format,
                                                       std::vector<qint64> groupStarts)
{
    auto converter = std::make_shared<ZKVideoConverter>();
    converter->setMovies(movies);
    converter->setGroupStarts(std::move(groupStarts));
    converter->setPath(path);
    // The old file is deleted when the conversion is built, not when it runs, so a file found at
    // path after a run was written by this conversion.
    QFile::remove(path);
    converter->setMovieOutputFormat(format);
    converter->updateConverterContent();
    return std::make_shared<ConverterConversion<ZKVideoConverter>>(converter);
}

std::shared_ptr<DVDConversion> DVDConversion::ofSlideshow(const std::shared_ptr<VETimelineExportMovie> &movie,
                                                          const QString &path, const ZKFFMovieFileOutputFormat &format)
{
    auto converter = std::make_shared<VETimelineExportMovieConverter>();
    converter->setTimeline(movie);
    converter->setMovieOutputFormat(format);
    converter->setPath(path);
    QFile::remove(path);
    return std::make_shared<ConverterConversion<VETimelineExportMovieConverter>>(converter);
}
