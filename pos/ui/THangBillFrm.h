#pragma once

#include "HungBills.h"
#include "TBaseFrm.h"

#include <memory>

class QCheckBox;
class QPushButton;
class TZemLabeledEdit;

namespace tp
{
class DataGrid;
class IniFile;
class RecordsetModel;
} // namespace tp

// The hung-bill list: pick a hung bill (or every hung bill of its member) to recall into
// the cashier's session.
class THangBillFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit THangBillFrm(tp::pos::PosSession& session, QWidget* parent = nullptr);
    ~THangBillFrm() override;

    // The chosen hung bill's number, or its member id when "取同一会员的所有挂单信息" is checked.
    QString pickedKey() const { return m_pickedKey; }
    bool allOfMember() const;

    void LoadHungBills();
    void SearchHungBills(const QString& text);

    // After OK: recalls what was picked into the session.
    tp::pos::RecallResult recallPicked();

public slots:
    void BitBtn1Click();
    void CheckBox1Click(bool checked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TZemLabeledEdit* searchEdit = nullptr;
    tp::DataGrid* billGrid = nullptr;
    tp::RecordsetModel* billsModel = nullptr;
    QCheckBox* allOfMemberBox = nullptr;
    QPushButton* chooseButton = nullptr; // 选择
    QPushButton* cancelButton = nullptr; // 取消

    QString m_pickedKey;
    tp::pos::PosSession& m_session;
    std::unique_ptr<tp::IniFile> m_ini;
};

// "取单": shows the list modally and recalls the chosen bill into the session. `chosen`
// is false when the list was cancelled (nothing changed then).
tp::pos::RecallResult chooseAndRecallHungBill(QWidget* parent, tp::pos::PosSession& session,
                                              bool* chosen = nullptr);
