/*
 * A frame with a stored picture and time; refilling it asks the other frame for its picture,
 * through the virtual call.
 */
#include "Frameworks/Korvane/ZKMovieImage.h"

ZKMovieImage::ZKMovieImage(QImage image, HLMediaTime time) : m_image(std::move(image)), m_time(time) {}

void ZKMovieImage::loadReferencedMovieImage(const ZKMovieImage &other)
{
    if (&other == this)
        return;
    m_image = other.currentImage();
    m_time = other.time();
}

QImage ZKMovieImage::currentImage() const
{
    return m_image;
}

