#pragma once

#include <QStringList>

class QWidget;

// What an Add command adds: photos and clips, or music.
enum class HLAddPanelKind { Media, Audio };

// The open panel of the Add commands: several existing files, window-modal on window, its
// button "Add". It starts where the panel of that kind was last used (Pictures or Music the
// first time); the media panel shows all files and offers photos, videos and music filters.
// Gives the chosen files; empty when the user cancelled.
QStringList hl_runAddPanel(QWidget *window, HLAddPanelKind kind);
