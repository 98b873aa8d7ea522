#pragma once

#include <QString>

// What a reader said of the file at path ("Cannot read <path>: the file is cut short …"), for
// a message that names the file itself (by the user's name for it, or the media's): its
// "Cannot read <path>: " is left out and any other mention of the path is "the file", so that
// neither the path nor a file inside a package is said.
QString hlReasonOfFile(QString reason, const QString &path);

// The same as a sentence of its own, under a headline that names the file: "The file is cut
// short or damaged (…)."
QString hlReasonOfFileSentence(const QString &reason, const QString &path);
