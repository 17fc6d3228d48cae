#pragma once

#include <QByteArray>
#include <QString>

namespace tp
{

// Flags of GetPinyinCode.
enum PinyinFlag {
    PinyinFullSyllables = 0x1, // whole syllables (up to 6 letters) instead of initials
    PinyinMarkUnknown = 0x2,   // a Chinese character without a reading gives "?"
    PinyinKeepOthers = 0x4,    // keep characters other than ASCII letters and digits
};

// Pinyin short code of a GBK text (read up to its end or its first zero byte): the
// upper-case initial of each Chinese character's reading, ASCII letters upper-cased,
// digits kept, everything else dropped (see PinyinFlag), cut to maxLength bytes.
// A negative flags value, or a maxLength of 0 or less, gives the empty text.
// "中国" -> "ZG"; "可口可乐 500ml" -> "KKKL500ML".
QByteArray GetPinyinCode(const QByteArray& gbkText, int flags, int maxLength);

// The same for a text that is first converted to GBK. Callers filling a short-code field
// pass the trimmed name, flags 0 and the trimmed name's length in GBK bytes.
QString GetPinyinCode(const QString& text, int flags, int maxLength);

} // namespace tp
