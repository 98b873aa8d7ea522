#pragma once

#include <QObject>

#include <initializer_list>

class HLEditorPane;
class QGridLayout;
class QLabel;
class QScrollArea;
class QWidget;

// The layout every edit pane shares: the controls sit on a panel vBase inside the document
// view vBack of a scroll view sclEdit. Whenever the scroll view or the panel changes size,
// the document view takes the panel's width and the larger of the panel's and the scroll
// view's heights, and the panel stays pinned to its top. Put the controls on vBase() and
// give it a fixed size (or a layout that fixes one); place sclEdit() in the pane's view.
class HLEditPaneLayout : public QObject
{
    Q_OBJECT
public:
    explicit HLEditPaneLayout(QWidget *parent);
    // Fills a pane's view with the scroll view of a new layout whose panel is panelWidth wide
    // and holds a grid with the panes' margins, for panes laid out in one grid.
    static HLEditPaneLayout *withGrid(QWidget *view, int panelWidth, QGridLayout *&grid);

    // A section's title, bold, as every pane heads its sections.
    static QLabel *sectionTitle(const QString &text, QWidget *parent = nullptr);
    // The grids' first columns as wide as the widest label in any of them: grids stacked in one
    // panel line their controls up.
    static void alignLabelColumns(std::initializer_list<QGridLayout *> grids);
    // Every slider of pane dragged from press to release is one gesture of editor: its
    // writes make one edit. A key or wheel step stays an edit of its own.
    static void makeSliderDragsGestures(QWidget *pane, const HLEditorPane *editor);

    QScrollArea *sclEdit() const { return m_sclEdit; }
    QWidget *vBack() const { return m_vBack; }
    QWidget *vBase() const { return m_vBase; }
    void updateFrames();
    // The panel takes the height its shown controls need: call it after showing or hiding a
    // part, or the rows share the room a hidden part left.
    void fitPanelHeight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_sclEdit;
    QWidget *m_vBack;
    QWidget *m_vBase;
};
