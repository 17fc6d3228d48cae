#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// An edit with an attached label (EditLabel, text Caption). Outside a layout the label
// sits just above the edit and follows it; in a layout the form places EditLabel.
// DisableFocus makes it a display field that neither the mouse nor Tab can enter; its
// text can still be set from code.
class TZemLabeledEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool DisableFocus READ disableFocus WRITE setDisableFocus)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    explicit TZemLabeledEdit(QWidget* parent = nullptr);
    ~TZemLabeledEdit() override;
    // A new edit with its objectName and caption.
    static TZemLabeledEdit* create(QWidget* parent, const char* name, const QString& caption);

    bool disableFocus() const { return m_disableFocus; }
    void setDisableFocus(bool on);
    QString caption() const;
    void setCaption(const QString& caption);
    QLabel* EditLabel() const { return m_label; }

protected:
    bool event(QEvent* event) override;

private:
    void placeLabel();

    QPointer<QLabel> m_label;
    bool m_disableFocus = false;
    Qt::FocusPolicy m_focusPolicy = Qt::StrongFocus;
};
