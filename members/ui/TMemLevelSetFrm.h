#pragma once

#include "TBaseFrm.h"

class QToolButton;
class TZemNumEdit;
class QLineEdit;
namespace tp
{
class DataGrid;
class RecordsetModel;
} // namespace tp

// The level list: add, edit and delete member levels.
class TMemLevelSetFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TMemLevelSetFrm(QWidget* parent = nullptr);
    static void ShowMemLevelSet(QWidget* parent = nullptr);

    void EditLevel(int mode);

public slots:
    // Reloads the list; `keepId` (else the row shown) stays current.
    void RefreshLevelList(const QString& keepId = QString());
    void ToolButton3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    tp::DataGrid* levelGrid;
    tp::RecordsetModel* levels;
};

// Adds a level (tag 0: stays open for the next) or edits one (tag 1, LevelId).
class TEditLevelFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TEditLevelFrm(QWidget* parent = nullptr);
    QString LevelId;

signals:
    void saved(const QString& id);

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* nameEdit;
    TZemNumEdit* rebateEdit;
    TZemNumEdit* pointsEdit;
};
