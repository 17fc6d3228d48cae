/*
 * Converts between QString and GBK bytes with iconv, and tests whether bytes are UTF-8. Both
 * directions share convert(), which puts a replacement where a character cannot be converted and
 * goes on; toGbk() feeds it whole code points, fromGbk() single bytes. An encoding pair iconv does
 * not know gives an empty result.
 */
#include "TextCodec.h"

#include <QList>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace tp
{

namespace
{

// Converts with iconv; an unconvertible input unit is replaced by `replacement` and skipped.
QByteArray convert(const char* to, const char* from, const QByteArray& in, int unit,
                   const QByteArray& replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char* inp = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the write position is kept as an offset and
            // rebuilt.
            const qsizetype used = outp - out.data();
            out.resize(out.size() * 2);
            outp = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: skip one input unit, put the replacement.
        const size_t skip = std::min<size_t>(size_t(unit), inLeft);
        // With a unit of 1, only the offending byte is dropped and the byte after it is tried
        // afresh.
        inp += skip;
        inLeft -= skip;
        if (outLeft < size_t(replacement.size())) {
            const qsizetype used = outp - out.data();
            out.resize(out.size() * 2);
            outp = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        memcpy(outp, replacement.constData(), size_t(replacement.size()));
        outp += replacement.size();
        outLeft -= size_t(replacement.size());
    }
    out.resize(outp - out.data());
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray toGbk(const QString& text)
{
    // Code points rather than UTF-16 units: an emoji stored as a surrogate pair becomes one "?",
    // not two.
    const QList<uint> ucs4 = text.toUcs4();
    const QByteArray u32(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return convert("GBK", "UCS-4LE", u32, 4, "?");
}

QString fromGbk(const QByteArray& bytes)
{
    const QByteArray u8 = convert("UTF-8", "GBK", bytes, 1, "\xEF\xBF\xBD");
    return QString::fromUtf8(u8);
}

bool isValidUtf8(const QByteArray& bytes)
{
    auto dec = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(dec(bytes));
    // The decoder works lazily, so the error state is set only by the conversion to QString above.
    return !dec.hasError();
}

} // namespace tp
