#pragma once

#include "TBaseFrm.h"

class QPushButton;
class QToolButton;
class TZemLabeledEdit;
namespace tp
{
class DataGrid;
class QueryModel;
} // namespace tp

// The reminder list "日常提醒": every reminder whose operator exists, a search in content or
// result, today's reminders, and the editor to add and change them.
class TRemindMngFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TRemindMngFrm(QWidget* parent = nullptr);

    tp::DataGrid* grid() const { return remindGrid; }

public slots:
    void LoadAllReminders();
    void EditReminder(int mode);
    void ToolButton3Click(); // delete
    void ToolButton5Click(); // export
    void BitBtn1Click();     // search
    void BitBtn2Click();     // today's reminders

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showList(const QString& sql, const QVariantList& params);
    void selectId(int id);

    QToolButton* addButton = nullptr;
    QToolButton* editButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* exportButton = nullptr;
    QToolButton* closeButton = nullptr;
    TZemLabeledEdit* searchEdit = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* todayButton = nullptr;
    QPushButton* allButton = nullptr;
    tp::DataGrid* remindGrid = nullptr;
    tp::QueryModel* remindModel = nullptr;
};

void ShowRemindMng(QWidget* parent);
