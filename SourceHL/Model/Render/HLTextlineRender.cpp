/*
 * Draws the title overlay of one frame from the text line's item at a given time. p_render first
 * honours a pending clear, then asks p_renderOperationOf for an operation and runs it at once,
 * taking the picture through the feedback callback. Template titles reuse the held text renderer
 * when the template name and frame size still match; otherwise a new one is made from the text
 * pool's composition. Static titles reuse the kept picture while the style generation, title ID
 * and size all match; otherwise the operation draws the picture and stores it back through a weak
 * reference.
 */
#include "SourceHL/Model/Render/HLTextlineRender.h"

#include "Platform/Foundation/HLAssert.h"
#include "SourceHL/Common/HLRenderSizer.h"
#include "SourceHL/Model/Render/HLQuartzPool.h"
#include "SourceHL/Model/Render/HLRenderFrameSize.h"
#include "SourceHL/Model/Render/HLRenderContextPool.h"
#include "SourceHL/Model/Render/HLTextRender.h"
#include "SourceHL/Model/Textline/HLTextEdit.h"
#include "SourceHL/Model/Textline/HLTextInfo.h"
#include "SourceHL/Model/Textline/HLTextItem.h"
#include "SourceHL/Model/Textline/HLTextlineItem.h"

std::shared_ptr<HLTextlineRender> HLTextlineRender::textlineRenderOf(const std::shared_ptr<HLTextlineItem> &textline,
                                                                     bool freely,
                                                                     const std::shared_ptr<HLRenderSizer> &sizer,
                                                                     const std::shared_ptr<HLQuartzPool> &textPool)
{
    // No renderer without a text line or a pool; a missing sizer is allowed and only makes the
    // frame size empty.
    if (!textline || !textPool)
        return nullptr;
    // The constructor is private, so make_shared cannot reach it; the object must be owned by a
    // shared_ptr for weak_from_this to work.
    std::shared_ptr<HLTextlineRender> render(new HLTextlineRender());
    render->m_oTextline = textline;
    render->m_bFreely = freely;
    render->m_oSizer = sizer;
    render->m_oTextPool = textPool;
    return render;
}

HLTextlineRender::~HLTextlineRender() = default;

QSize HLTextlineRender::frameSizeOf(HLRenderMode mode) const
{
    return hlRenderFrameSize(m_oSizer.get(), m_bFreely, mode);
}

QImage HLTextlineRender::renderPreview(HLMediaTime time)
{
    return p_render(HLRenderModePreview, float(time.seconds()));
}

QImage HLTextlineRender::renderExport(HLMediaTime time)
{
    return p_render(HLRenderModeExport, float(time.seconds()));
}

void HLTextlineRender::clear()
{
    // Only flags the request, so a caller on another thread never touches the kept renderer or
    // picture; the next p_render resets them.
    m_bClearRequest = true;
}

QImage HLTextlineRender::p_render(HLRenderMode mode, float time)
{
    // exchange takes the request and lowers it in one step, so a clear asked during this frame is
    // kept for the next one.
    if (m_bClearRequest.exchange(false)) {
        m_oTextRenderNow.reset();
        m_imgStatic = QImage();
        m_strLastTTID.clear();
    }
    // An empty text line gives a null overlay before the mode is recorded.
    if (m_oTextline->aryItems().isEmpty())
        return {};
    m_enType = mode;
    QImage overlay;
    // The operation runs at once on this thread, so the reference to overlay is still alive when
    // the feedback writes it.
    p_renderOperationOf(time, [&overlay](const QImage &image) { overlay = image; })();
    return overlay;
}

std::function<void()> HLTextlineRender::p_renderOperationOf(float time, const FeedbackBlock &feedback)
{
    const QSize size = frameSizeOf(m_enType);
    const auto original = m_oTextline->textItemAt(time);
    // With no title at this time or an empty frame size, all kept state is dropped, so the next
    // title starts from a fresh renderer and picture.
    if (!original || size.isEmpty()) {
        m_oTextRenderNow.reset();
        m_imgStatic = QImage();
        m_strLastTTID.clear();
        return [feedback] { feedback(QImage()); };
    }
    // The operation draws a copy, so what it draws is what the text line held now.
    const auto title = original->copy();
    // The generation is read from the model's style, not the copy, so it matches what a later
    // frame compares against.
    const quint64 generation = original->oTextEdit()->iDirtyGeneration();
    const QString ttid = title->strTTID();
    const auto style = title->oTextEdit();
    std::function<void()> operation;
    // Template titles keep no static picture.
    if (style->enType() != HLTextEdit::HLTextEditTypeStatic) {
        m_imgStatic = QImage();
        const QString name = title->oTextInfo() ? title->oTextInfo()->strName() : QString();
        std::shared_ptr<HLTextRender> render;
        // The held renderer is taken out of the member and then either kept or replaced, so the
        // member ends up holding only what this frame uses.
        render.swap(m_oTextRenderNow);
        if (!p_isSameRender(render.get(), 3, name, size))
            render = p_renderOf(3, name);
        // Seconds since the title starts; for example, a title starting at 2.0 s and drawn at 3.5
        // s has offset 1.5, which is 0.5 of a 3 s play duration.
        const float offset = time - title->dPlayMin();
        m_oTextRenderNow = render;
        operation = [render, title, offset, feedback] {
            QImage picture;
            // With no renderer (an unknown template) the overlay is a null picture.
            if (render) {
                const auto s = title->oTextEdit();
                render->updateContent(s->strText());
                render->updateFontName(s->strFont());
                render->updateFontSize(double(s->dFontSize()));
                render->updateFontColor(s->clFont());
                render->updateMoveIn(double(title->dynamicMoveInRatio()));
                render->updateMoveOut(double(title->dynamicMoveOutRatio()));
                render->updateX(double(title->dynamicCenterX()));
                render->updateY(double(title->dynamicCenterY()));
                picture = render->snapshotNSImageAt(offset / title->playDuration());
            }
            feedback(picture);
        };
    } else {
        m_oTextRenderNow.reset();
        // Sizes are whole pixels, as the static picture is, so a kept picture matches.
        if (generation == m_iStaticGeneration && ttid == m_strLastTTID && !m_imgStatic.isNull()
            && m_imgStatic.size() == size) {
            const QImage kept = m_imgStatic;
            operation = [kept, feedback] { feedback(kept); };
        } else {
            m_imgStatic = QImage();
            m_iStaticGeneration = generation;
            // The operation holds this object weakly; if the renderer is gone when it runs, the
            // picture is still fed back but not kept.
            const std::weak_ptr<HLTextlineRender> weak = weak_from_this();
            operation = [weak, title, size, feedback] {
                const QImage picture = title->staticImageOfSize(QSizeF(size));
                if (const auto self = weak.lock())
                    self->m_imgStatic = picture;
                feedback(picture);
            };
        }
    }
    // Recorded on both paths, so a template title followed by a static one with the same ID still
    // needs a generation and size match.
    m_strLastTTID = ttid;
    return operation;
}

bool HLTextlineRender::p_isSameRender(const HLTextRender *render, qint64 type, const QString &name,
                                      QSize size) const
{
    HL_ASSERT(!name.isEmpty(), "what the hell");
    if (!render || render->strName() != name)
        return false;
    // Type 1 matches by name alone; any other type also needs the renderer's size to equal the
    // frame size.
    return type == 1 || render->szSize() == QSizeF(size);
}

std::shared_ptr<HLTextRender> HLTextlineRender::p_renderOf(qint64 type, const QString &name) const
{
    HL_ASSERT(!name.isEmpty(), "what the hell");
    // Only the type this file passes makes a renderer; any other type gives none.
    if (type != 3)
        return nullptr;
    const auto quartz = m_oTextPool->quartzOf(name);
    const auto composition = quartz ? quartz->oContent() : nullptr;
    // A free renderer takes no frame size; a sized one takes the current mode's size.
    if (m_bFreely)
        return HLTextRender::initFreely(true, name, composition);
    return HLTextRender::initSized(frameSizeOf(m_enType), name, composition);
}
