// Writes the sample project, on the shipped templates, as a package at the path given: a
// project with photos, a clip, music and titles for runs of the whole program
// (scripts/random-input).
#include "SourceHL/Model/Package/HLPackageError.h"
#include "SourceHL/Model/Package/HLProjectPackage.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "tests/support/SampleProject.h"
#include "tests/support/TestProject.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-project OUT.qlbyprj\n");
        return 2;
    }
    // The program knows only the shipped slideshow templates; the first pool set up stays.
    HLQuartzPool::setupOf(QStringLiteral(SLIDESHOW_SOURCE_DIR "/Resources/Templates/Slideshow"),
                          HLRenderTypeSlideshow);
    TestProject::setUpTemplates(TestProject::ProbeLayout::MiddleHalf);
    HLProjectContents::registerCoding();
    const TestFolder media;
    TestProject::setUpPools(media);
    const HLProjectContents project = SampleProject::make(media, QStringLiteral("KenBurns"));
    if (!project.timeline) {
        std::fprintf(stderr, "sample-project: the media could not be made (is ffmpeg there?)\n");
        return 1;
    }
    try {
        HLProjectPackage::write(project.archivedData(), QString::fromLocal8Bit(argv[1]));
    } catch (const HLPackageError &error) {
        std::fprintf(stderr, "sample-project: %s\n", error.what());
        return 1;
    }
    return 0;
}
