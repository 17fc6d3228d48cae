#pragma once

#include "MemberSearch.h"
#include "Report.h"
#include "TBaseFrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolButton;
namespace tp
{
class DataGrid;
class QueryModel;
} // namespace tp

// The member list: searches and filters members and opens the member dialogs.
class TMemMngFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TMemMngFrm(QWidget* parent = nullptr);
    ~TMemMngFrm() override;
    static void ShowMemMng(QWidget* parent = nullptr);

    QString statusText() const;
    // Every match of the last search or filter, and the member report over them.
    tp::Recordset allRows() const;
    tp::Report memberReport() const;

public slots:
    void RefreshMemberList(const QString& filter);
    void BitBtn1Click();                    // search
    void stateFilter(const QString& state); // "所有" or a state
    void addClick();
    void editClick();
    void deleteClick();
    void rechargeClick();
    void transferClick();
    void changeCardClick();
    void pointsLogClick();
    // "最近有消费" (true) or "最近无消费": the period dialog, then the members of that period.
    void salesFilter(bool withSales);
    void printClick();
    void exportClick(int tag);
    void resetPointsClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showQuery(const tp::Statement& q);
    QToolButton* addTool(const char* name, const QString& text, int tag);

    QLineEdit* findEdit;
    QCheckBox* exactCheck;
    tp::DataGrid* memberGrid;
    tp::QueryModel* members;
    QStatusBar* statusBar;
    QWidget* toolBar;
    tp::Statement m_query;
    bool m_shown = false;
};
