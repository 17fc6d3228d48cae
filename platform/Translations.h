#pragma once

#include <QStringList>

namespace tp
{

// Loads the Chinese translations of Qt's own texts (standard buttons, file, print and
// page dialogs, the edit menu of text fields) into the running application, so the
// platform's dialogs speak the program's language. Answers the catalogues loaded.
QStringList installChineseTranslations();

} // namespace tp
