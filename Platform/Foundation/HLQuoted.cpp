/*
 * Builds the quoted form one character at a time, joining each surrogate pair into one code point
 * and stopping at the cap.
 */
#include "Platform/Foundation/HLQuoted.h"

namespace {

constexpr qsizetype kMaximumQuoted = 80;

} // namespace

QString hlQuoted(QStringView text)
{
    QString quoted;
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        // A pair counts as one character, so 81 emoji give 80 and "…", while exactly 80 characters
        // pass uncut.
        if (count == kMaximumQuoted)
            return quoted + QChar(0x2026);
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (text[i].isSurrogate())
            c = QChar::ReplacementCharacter;
        if (QChar::isPrint(c))
            quoted += QStringView(QChar::fromUcs4(c));
        else
            quoted += QChar(QChar::ReplacementCharacter);
    }
    return quoted;
}
