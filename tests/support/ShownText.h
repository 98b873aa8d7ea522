#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

// What a reader sees in a label: its text as it is when the label shows plain text, else what
// the markup draws (a file named "<a href=…>x.jpg" drawn as a link reads "x.jpg").
inline QString shownText(const QLabel *label)
{
    if (!label)
        return QString();
    const Qt::TextFormat format = label->textFormat();
    const bool markup = format == Qt::RichText || format == Qt::MarkdownText ||
                        (format == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!markup)
        return label->text();
    QTextDocument drawn;
    if (format == Qt::MarkdownText)
        drawn.setMarkdown(label->text());
    else
        drawn.setHtml(label->text());
    return drawn.toPlainText();
}

// An alert's text and information as the reader sees them, a line apart.
inline QString shownText(const QMessageBox *alert)
{
    return shownText(alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) + QLatin1Char('\n') +
           shownText(alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")));
}
