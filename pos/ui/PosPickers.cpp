#include "PosPickers.h"

#include "TSelClientFrm.h"
#include "TSelGoodsFrm.h"

namespace tp::pos
{

std::optional<QString> runGoodsPicker(QWidget* parent, const QString& text)
{
    TSelGoodsFrm frm(parent);
    frm.setSearchText(text);
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.selectedGoodsId();
}

std::optional<QString> runMemberPicker(QWidget* parent, const QString& text)
{
    TSelClientFrm frm(parent);
    frm.setSearchText(text);
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.selectedMemberId();
}

} // namespace tp::pos
