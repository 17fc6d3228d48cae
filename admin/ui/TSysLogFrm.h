#pragma once

#include "QueryListFrm.h"

// The system log of a date range and an operator, with its export and the clearing of
// the whole log.
class TSysLogFrm : public tp::QueryListFrm
{
    Q_OBJECT
public:
    explicit TSysLogFrm(QWidget* parent = nullptr);

    // The viewer's description: filters, statement, columns, export.
    static tp::QueryListDescription describe();

public slots:
    void ToolButton1Click(); // 清空日志
};
