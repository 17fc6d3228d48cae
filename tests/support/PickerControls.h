/*
 * Lets tests reach a picker's controls without spelling out the object names, each helper running
 * findNamed over the picker's whole child tree, so that a control may sit at any depth and a
 * missing name or wrong type ends the run instead of returning null.
 */
#pragma once

// The controls every picker dialog shares, found by their object names.

#include "DataGrid.h"
#include "RecordsetModel.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tp::test
{

inline QLineEdit* pickerSearchEdit(const QObject* picker)
{
    return findNamed<QLineEdit>(picker, "Edit1");
}
inline tp::DataGrid* pickerGrid(const QObject* picker)
{
    return findNamed<tp::DataGrid>(picker, "DBGridEh1");
}
inline tp::RecordsetModel* pickerModel(const QObject* picker)
{
    return findNamed<tp::RecordsetModel>(picker, "ADOQuery1");
}
inline QLabel* pickerMoreLabel(const QObject* picker)
{
    return findNamed<QLabel>(picker, "lblMore");
}
inline QPushButton* pickerChooseButton(const QObject* picker)
{
    return findNamed<QPushButton>(picker, "BitBtn1");
}
inline QPushButton* pickerCancelButton(const QObject* picker)
{
    return findNamed<QPushButton>(picker, "BitBtn2");
}

} // namespace tp::test
