#pragma once

#include "Outcome.h"
#include "Settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class TSysSetCls;

namespace tp::admin
{

// Values the settings may not take: the spend per sale point and the recharge per point
// divide every later sale's and recharge's amount, so 0 or less is refused (focus on its field).
Outcome checkSettings(const Settings& values);

// Takes `values` into the settings object and writes them to setup.ini in one replacement of
// the file; the object is then loaded again from the file. A refusal of checkSettings()
// writes nothing; a file that cannot be written keeps every old key, the object is loaded
// back from it, and the refusal says why.
Outcome saveSettings(TSysSetCls& settings, const Settings& values);

// The drawer's port list for a port kind: LPT1-3 for 0, COM1-4 for 1, none for 3; for 2 (a
// program) the list stays as it is (nothing).
std::optional<QStringList> drawerPortItems(int portKind);
// The program file and its browse button are usable only with the drawer on and kind 2.
inline bool drawerProgramEnabled(bool drawerOn, int portKind)
{
    return drawerOn && portKind == 2;
}

// A sample cart line of the receipt preview.
struct PreviewLine {
    QString goodsid;
    QString goodsname;
    QString unit;
    QString spec;
    double saleprice = 0;
    double rebate = 1;
    double amount = 0;
    double reprice = 0;
    double totalmoney = 0;
};
// The two sample lines (a bottle of cola and two boxed programs).
QList<PreviewLine> previewLines();
// The sample pay list: name and amount.
QList<QPair<QString, double>> previewPayments();
// The preview's answer to a receipt variable: sample values, and the stored title and footer
// (not unsaved edits) with "/" as a line break. Invalid for a name the preview does not answer.
QVariant previewValue(const Settings& stored, const QString& name);

} // namespace tp::admin
