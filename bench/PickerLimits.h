#pragma once

#include "BenchTools.h"
#include "RawStatement.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace tp::bench
{

// The in-memory limits of the two pickers' searches: what a search must do at the least to
// show its page. The exact matches (an index seek each) lead; the page of the other matches
// in id order and the count of every match come from the matched columns held in memory and
// scanned with memmem (the limit of what the program's indexes do); then the rows of the page
// are read by their keys (and, for goods, their stock), every statement prepared once on the
// bare handle. Each search answers the count of every match.
class GoodsPickerLimit
{
public:
    explicit GoodsPickerLimit(sqlite3* db);
    int search(const QString& text);

private:
    MemLimit m_mem;
    std::unique_ptr<Raw> m_exact, m_rows, m_stock;
};

class MemberPickerLimit
{
public:
    explicit MemberPickerLimit(sqlite3* db);
    int search(const QString& text);

private:
    MemLimit m_mem;
    std::unique_ptr<Raw> m_exact, m_rows;
};

} // namespace tp::bench
