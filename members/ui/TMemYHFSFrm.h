#pragma once

#include "TBaseFrm.h"

class QComboBox;
class QGroupBox;
class TATCurrencyEdit;
class TZemLabeledEdit;
class TZemNumEdit;
namespace tp
{
class DataGrid;
class RecordsetModel;
} // namespace tp

// The bonus scheme list: add, edit and delete the schemes of stored-value cards.
class TMemYHFSFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TMemYHFSFrm(QWidget* parent = nullptr);
    static void ShowMemYHFS(QWidget* parent = nullptr);

    void EditScheme(int mode);

public slots:
    // Reloads the list; `keepId` (else the row shown) stays current.
    void RefreshSchemeList(const QString& keepId = QString());
    void ToolButton3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    tp::DataGrid* schemeGrid;
    tp::RecordsetModel* schemes;
};

// Enables or disables every control inside a group box; the box itself stays enabled.
void EnableGroupControls(QGroupBox* group, bool enabled);

// Adds a scheme (tag 0) or edits one (tag 1, SchemeId); the kind is chosen only when adding.
class TYHEditFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TYHEditFrm(QWidget* parent = nullptr);
    QString SchemeId;

signals:
    void saved(const QString& id);

public slots:
    void ComboBox1Change();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* kindCombo;
    TZemLabeledEdit* nameEdit;
    QGroupBox* rechargeGroup;
    QGroupBox* spendGroup;
    TZemNumEdit* factorEdit;
    TATCurrencyEdit* spendEdit;
    TATCurrencyEdit* creditEdit;
};
