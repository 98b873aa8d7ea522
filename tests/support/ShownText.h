#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

// What a reader sees of text shown in format: the text as it is when it is plain, else what
// the markup draws (a file named "<a href=…>x.jpg" drawn as a link reads "x.jpg"). A tool tip
// is shown as Qt::AutoText.
inline QString shownText(const QString &text, Qt::TextFormat format)
{
    const bool markup = format == Qt::RichText || format == Qt::MarkdownText ||
                        (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup)
        return text;
    QTextDocument drawn;
    if (format == Qt::MarkdownText)
        drawn.setMarkdown(text);
    else
        drawn.setHtml(text);
    return drawn.toPlainText();
}

inline QString shownText(const QLabel *label)
{
    return label ? shownText(label->text(), label->textFormat()) : QString();
}

// An alert's text and information as the reader sees them, a line apart.
inline QString shownText(const QMessageBox *alert)
{
    return shownText(alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) + QLatin1Char('\n') +
           shownText(alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")));
}
