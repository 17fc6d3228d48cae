// A libFuzzer entry for the workbook reader: scripts/fuzz-workbooks.sh builds it with clang,
// AddressSanitizer and UndefinedBehaviorSanitizer and runs it from the fixture workbooks. An
// input whose first byte is odd is taken as a workbook stream (the records behind an intact
// container), otherwise as a whole file.

#include "Biff8Reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool stream = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        const tp::biff8::Book book(stream ? bytes : tp::biff8::workbookStream(bytes));
        for (int i = 0; i < book.sheets().size(); ++i)
            book.readCells(i);
    } catch (const tp::biff8::Failure&) {
    }
    return 0;
}
