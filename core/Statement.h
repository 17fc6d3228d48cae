#pragma once

#include <QString>
#include <QVariantList>

namespace tp
{

// A statement and its values, in the order of its markers: what a list's query function
// answers, run by a QueryModel or a plain query. The SQL is the program's own text; every
// outside value is one of `params`.
struct Statement {
    QString sql;
    QVariantList params;
};

} // namespace tp
