#pragma once

#include "PickerFrm.h"

// The supplier picker: lists the suppliers whose id, name, short code, contact person or
// telephone contains the search text, searching again at every change of the text. "选择"
// closes it accepted, also on an empty grid (the caller then reads empty texts); Enter or a
// double click in the grid chooses the current row. The caller reads selectedSupplierId() /
// selectedSupplierName() when it was accepted.
class TSelSupplierFrm : public PickerFrm
{
    Q_OBJECT
public:
    explicit TSelSupplierFrm(QWidget* parent = nullptr);

    // Supplierid / Supplier of the grid's current row (empty without rows).
    QString selectedSupplierId() const;
    QString selectedSupplierName() const;
    void Search(const QString& text);

public slots:
    void Edit1Change();

protected:
    void showEvent(QShowEvent* event) override;
};
