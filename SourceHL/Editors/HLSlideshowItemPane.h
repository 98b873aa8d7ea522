#pragma once

#include "SourceHL/Editors/HLEditWrite.h"
#include "SourceHL/Editors/HLEditorPane.h"
#include "SourceHL/Editors/HLTemplatePopUp.h"
#include "SourceHL/Model/Timeline/HLSlideshowItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// What the slideshow item and transition editors share: each edits one slideshow item, found
// by its identifier through the owner's lookup, on a pane of its own with a template pop-up,
// and writes through its context's edit hook.
class HLSlideshowItemPane : public HLEditorPane
{
public:
    using ItemOf = std::function<std::shared_ptr<HLSlideshowItem>(const QString &ssid)>;

    ~HLSlideshowItemPane() override { delete m_view.data(); }

    // The template pop-up's sync with the owner's preview.
    void setUpSync(HLTemplatePopUp::SyncBlock sync)
    {
        m_quartz->setupSync(std::move(sync));
        p_refreshTemplate();
    }

    QWidget *view() override { return m_view; }
    HLTemplatePopUp *quartz() const { return m_quartz; }

    bool isNowEditing() const override { return bool(m_oItem); }
    QString editingID() const override { return m_oItem ? m_oItem->strSSID() : QString(); }
    void startEditing(const QString &identifier) override
    {
        if (m_itemOf)
            startEditing(m_itemOf(identifier));
    }
    void startEditing(const std::shared_ptr<HLSlideshowItem> &item)
    {
        if (!item || item == m_oItem)
            return;
        m_oItem = item;
        p_itemChanged(true);
    }
    void stopEditing() override
    {
        if (!m_oItem)
            return;
        m_oItem.reset();
        p_itemChanged(false);
    }
    const std::shared_ptr<HLSlideshowItem> &oItem() const { return m_oItem; }

protected:
    // view: the pane's back, named for tests and pictures; identifiers are looked up with itemOf.
    HLSlideshowItemPane(QWidget *view, HLEditorContext context, ItemOf itemOf)
        : HLEditorPane(std::move(context)), m_itemOf(std::move(itemOf)), m_view(view)
    {
    }
    // The Done command.
    void p_end() const
    {
        if (m_context.end)
            m_context.end();
    }

    // The pane shows its new item, or none; opened when an item came.
    virtual void p_itemChanged(bool opened) = 0;
    virtual void p_refreshTemplate() = 0;

    std::shared_ptr<HLSlideshowItem> m_oItem;
    ItemOf m_itemOf;
    QPointer<QWidget> m_view; // the edit area owns it once installed
    HLTemplatePopUp *m_quartz = nullptr;
};
