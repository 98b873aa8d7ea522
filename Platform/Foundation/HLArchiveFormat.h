#pragma once

#include <QString>

// Keys and class names of the keyed-archive format, shared by the archiver and unarchiver.
namespace HLArchiveFormat {

inline constexpr char kArchiver[] = "$archiver";
inline constexpr char kArchiverName[] = "HLKeyedArchiver";
inline constexpr char kVersion[] = "$version";
inline constexpr char kTop[] = "$top";
inline constexpr char kClass[] = "$class";
// The pictures of the archive, each once: a place of a picture holds a UID naming its entry
// (from format version 2; version 1 held each picture's bytes at each place).
inline constexpr char kPictures[] = "$pictures";

// Values that are dictionaries of their own: a nil record, a size, a colour.
inline constexpr char kNullClass[] = "$null";
inline constexpr char kSizeClass[] = "HLSize";
inline constexpr char kColorClass[] = "HLColor";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kRed[] = "red";
inline constexpr char kGreen[] = "green";
inline constexpr char kBlue[] = "blue";
inline constexpr char kAlpha[] = "alpha";

// Keys of the format's own begin with '$': no dictionary of values may hold one, nor an empty key.
inline bool isReservedKey(const QString &key)
{
    return key.isEmpty() || key.startsWith(QLatin1Char('$'));
}

// The longest string (or key) stored, in the bytes the file gives it: one byte a character
// when all are ASCII, else two a UTF-16 unit (how libplist writes them).
inline constexpr qsizetype kMaximumStringBytes = qsizetype(1) << 20;
inline qsizetype storedBytes(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.size() * 2;
    }
    return text.size();
}

// The values a dictionary read whole may hold, nested ones counted: a media's information holds
// five, so every archive the program writes stays far inside, while one shared short value
// referred to a million times (a few bytes each) cannot make the open build a million entries.
inline constexpr qsizetype kMaximumDictionaryValues = 4096;

} // namespace HLArchiveFormat
