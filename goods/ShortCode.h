#pragma once

#include <QString>

namespace tp::goods
{

// Pinyin short code of a name as the editors fill it: the initials of the trimmed name,
// at most as long as its GBK bytes.
QString shortCodeOf(const QString& name);

} // namespace tp::goods
