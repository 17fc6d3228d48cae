/*
 * Opens the goods or member picker and hands back the chosen id. Both entry points share one
 * template, which describes the dialog to Dialogs::ask and gives it a callback that builds and
 * runs the form.
 */
#include "PosPickers.h"

#include "Dialogs.h"
#include "TSelClientFrm.h"
#include "TSelGoodsFrm.h"

namespace tp::pos
{

namespace
{
// Runs picker `Frm` (named `name`) through tp::Dialogs; `chosen` reads its pick.
template <typename Frm, typename Chosen>
std::optional<QString> runPicker(QWidget* parent, const QString& name, const QString& text, Chosen chosen)
{
    DialogCall call;
    call.kind = DialogKind::Picker;
    call.caption = name;
    call.prompt = text;
    const Dialogs::Answer answer = Dialogs::ask(call, [&]() -> Dialogs::Answer {
        Frm frm(parent);
        frm.setSearchText(text);
        if (frm.exec() != QDialog::Accepted)
            return std::nullopt;
        // The pick has to be read here, because frm is destroyed when the callback returns.
        return DialogAnswer{chosen(frm)};
    });
    // No answer means no choice was made; an accepted pick is passed on as it stands, even an
    // empty id.
    if (!answer)
        return std::nullopt;
    return answer->value;
}
} // namespace

std::optional<QString> runGoodsPicker(QWidget* parent, const QString& text)
{
    return runPicker<TSelGoodsFrm>(parent, QStringLiteral("SelGoodsFrm"), text,
                                   [](const TSelGoodsFrm& f) { return f.selectedGoodsId(); });
}

std::optional<QString> runMemberPicker(QWidget* parent, const QString& text)
{
    return runPicker<TSelClientFrm>(parent, QStringLiteral("SelClientFrm"), text,
                                    [](const TSelClientFrm& f) { return f.selectedMemberId(); });
}

} // namespace tp::pos
