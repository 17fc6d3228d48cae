#pragma once

#include "TEditorFrm.h"

#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class TATCurrencyEdit;
class TButtonEdit;
class TZemLabeledEdit;
class TZemNumEdit;

// Adds members (tag 0: stays open, cleared after each save) or edits one (tag 1, EditMemId).
// Each save is reported by saved(id).
class TMemberEditFrm : public TEditorFrm
{
    Q_OBJECT
public:
    explicit TMemberEditFrm(QWidget* parent = nullptr);

    QString EditMemId;
    // Creates the editor in this mode, shows it modally and answers its result.
    static int ShowMemberEdit(int mode, QWidget* parent = nullptr);

    QImage photo() const { return m_photo; }

public slots:
    void BitBtn1Click();
    void cmbMemtypeChange();
    // The introducer look-up: typed (a search) or from code (the exact id).
    void introducerLookup(bool exact);
    void btneIntroButtonClick();
    void browsePhoto();
    void loadPhotoFromFile(const QString& path);
    void takePhoto();
    void clearPhoto();

protected:
    void FormShow() override;
    void clearInputs() override; // ready for the next member
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLists();
    void loadMemberForEdit();
    void setPhoto(const QImage& img);
    bool checkDateField(TZemLabeledEdit* edit);

    TZemLabeledEdit* idEdit;
    TZemLabeledEdit* nameEdit;
    QComboBox* cardTypeCombo;
    TZemLabeledEdit* passwordEdit;
    TZemLabeledEdit* passwordAgainEdit;
    QLabel* balanceLabel;
    TATCurrencyEdit* balanceEdit;
    QLabel* schemeLabel;
    QComboBox* schemeCombo;
    QComboBox* levelCombo;
    QComboBox* stateCombo;
    TZemLabeledEdit* expiryEdit;
    TZemNumEdit* pointsEdit;
    TZemNumEdit* rebateEdit;
    QComboBox* sexCombo;
    TZemLabeledEdit* birthdayEdit;
    QComboBox* birthdayTypeCombo;
    QComboBox* documentTypeCombo;
    TZemLabeledEdit* documentIdEdit;
    TZemLabeledEdit* telEdit;
    TZemLabeledEdit* mobileEdit;
    TZemLabeledEdit* professionEdit;
    TZemLabeledEdit* emailEdit;
    TZemLabeledEdit* addressEdit;
    TZemLabeledEdit* postCodeEdit;
    TZemLabeledEdit* joinDateEdit;
    QComboBox* nationCombo;
    TButtonEdit* introducerEdit;
    TZemLabeledEdit* introducerNameEdit;
    QLabel* photoView;
    QPlainTextEdit* remarkMemo;
    QCheckBox* autoLevelCheck;
    QImage m_photo;
    bool m_checkingDate = false;
};
