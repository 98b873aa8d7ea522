#pragma once

#include <QString>

// Shows a file selected in the desktop's file manager: through the file manager's standard
// D-Bus interface (org.freedesktop.FileManager1 ShowItems) where the session offers it, else
// by opening the folder that holds the file.
class FileManagerReveal
{
public:
    // A file manager answers: the D-Bus interface is offered, or folders have a default
    // application to open them.
    static bool isAvailable();
    static void reveal(const QString &path);

private:
    static bool p_offersShowItems();
    static bool p_showItems(const QString &path);
};
