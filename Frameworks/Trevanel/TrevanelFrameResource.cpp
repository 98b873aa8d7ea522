/*
 * Keeps a named frame's pictures, drawn by the stored function once on the first request from any
 * thread and reused afterwards.
 */
#include "Frameworks/Trevanel/TrevanelFrameResource.h"

TrevanelFrameResource::TrevanelFrameResource(QString name, std::function<Pictures()> draw)
    : m_name(std::move(name)), m_draw(std::move(draw))
{
}

const TrevanelFrameResource::Pictures &TrevanelFrameResource::p_pictures() const
{
    std::call_once(m_drawn, [this] { m_pictures = m_draw(); });
    return m_pictures;
}
