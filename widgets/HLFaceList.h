#pragma once

#include <QComboBox>
#include <QString>

// The Font pop-up: every installed face once, by the name FontFaces lists it under, each set
// in its own face when the list is open. Choosing an entry gives a name that draws in that
// face.
class HLFaceList : public QComboBox
{
public:
    explicit HLFaceList(QWidget *parent = nullptr);

    // Selects the entry of the face a text whose font is fontName is drawn in: the name itself
    // when listed, else the face it resolves to (a PostScript name, another machine's font, a
    // family by a foundry's name), so that the closed pop-up is never blank.
    void showFace(const QString &fontName);

    // The names are drawn in their own faces, which run wider than the pop-up's own font that
    // it sizes its list by: the list is as wide as its widest name, and stays on the screen.
    void showPopup() override;
};
