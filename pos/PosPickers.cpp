#include "PosPickers.h"

// The goods and member pickers live in their own subsystems; the cashier opens them
// when they are part of the build.
#if __has_include("../goods/TSelGoodsFrm.h") && __has_include("../members/TSelClientFrm.h")
#include "../goods/TSelGoodsFrm.h"
#include "../members/TSelClientFrm.h"
#define TP_POS_PICKERS 1
#endif

namespace tp::pos {

#ifdef TP_POS_PICKERS

std::optional<QString> runGoodsPicker(QWidget* parent, const QString& text)
{
    TSelGoodsFrm frm(parent);
    frm.Edit1->setText(text);
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.selectedGoodsId();
}

std::optional<QString> runMemberPicker(QWidget* parent, const QString& text)
{
    TSelClientFrm frm(parent);
    frm.Edit1->setText(text);
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.selectedMemberId();
}

#else

std::optional<QString> runGoodsPicker(QWidget*, const QString&) { return std::nullopt; }
std::optional<QString> runMemberPicker(QWidget*, const QString&) { return std::nullopt; }

#endif

} // namespace tp::pos
