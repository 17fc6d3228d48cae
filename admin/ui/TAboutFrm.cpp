/*
 * Builds two dialogs, one with the product's version and contact details and one for typing and
 * running SQL. The SQL window combines an editor that marks the current line and column 80 with a
 * highlighter attached to the editor's document. Its button passes the whole text to
 * runConsoleSql() on the data module's connection and shows the outcome, and the window stays open
 * for the next statement.
 */
#include "TAboutFrm.h"

#include "DatabaseAdmin.h"
#include "QueryRoutines.h"
#include "ShowOutcome.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace
{
// SQL key words in bold navy, texts in green, numbers in purple.
class SqlHighlighter : public QSyntaxHighlighter
{
public:
    // The document becomes the highlighter's parent and deletes it, so the creator need not keep a
    // pointer.
    explicit SqlHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) {}

protected:
    // Called by Qt for one line of text at a time, whenever that line changes. The expressions are
    // static so that they are compiled once and not for each line.
    void highlightBlock(const QString& text) override
    {
        static const QRegularExpression words(
            QStringLiteral(
                "\\b(select|from|where|and|or|not|insert|into|values|update|set|delete|create|drop|"
                "table|index|alter|order|by|group|having|join|left|on|as|in|is|null|like|limit|"
                "distinct|count|sum|union|between|case|when|then|else|end)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        // The closing quote is optional, so a text still being typed is coloured up to the end of
        // its line.
        static const QRegularExpression strings(QStringLiteral("'[^']*'?"));
        static const QRegularExpression numbers(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
        QTextCharFormat word;
        word.setForeground(QColor(0, 0, 128));
        word.setFontWeight(QFont::Bold);
        QTextCharFormat str;
        str.setForeground(QColor(0, 128, 0));
        QTextCharFormat num;
        num.setForeground(QColor(128, 0, 128));
        // The order matters because a later setFormat() replaces an earlier one. In 'select 12'
        // within quotes, 12 first turns purple and select navy, then the string pass paints the
        // whole of it green.
        for (auto [re, fmt] :
             {std::pair{&numbers, &num}, std::pair{&words, &word}, std::pair{&strings, &str}}) {
            for (auto it = re->globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), *fmt);
            }
        }
    }
};

// The memo with the active line marked and a margin line at column 80.
class SqlMemo : public QPlainTextEdit
{
public:
    explicit SqlMemo(QWidget* parent) : QPlainTextEdit(parent)
    {
        // Without wrapping, a long line runs on past the margin line, so column 80 keeps its
        // meaning.
        setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont f(QStringLiteral("Monospace"));
        // The style hint makes Qt choose another typewriter font where Monospace is not installed,
        // which the column calculation relies on.
        f.setStyleHint(QFont::TypeWriter);
        setFont(f);
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { markLine(); });
        // The signal comes only when the cursor moves, so the first line is marked by hand here.
        markLine();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The text is painted first and the margin line is drawn over it. The painter must be
        // opened on the viewport, since that is the surface a scroll area paints on.
        QPlainTextEdit::paintEvent(e);
        QPainter p(viewport());
        // Eighty character widths from the text's left edge: with a width of 8, a margin of 4 and
        // no scrolling, x is 644. The content offset moves the line along when the memo is
        // scrolled sideways.
        const int x = int(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 80 + contentOffset().x() +
                          document()->documentMargin());
        p.setPen(QColor(192, 192, 192));
        p.drawLine(x, 0, x, viewport()->height());
    }

private:
    void markLine()
    {
        QTextEdit::ExtraSelection line;
        line.format.setBackground(Qt::yellow);
        line.format.setForeground(QColor(0, 0, 128));
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.cursor = textCursor();
        // Without this the mark would cover the whole selected range instead of just the line with
        // the cursor.
        line.cursor.clearSelection();
        // Replaces the former list, which also removes the mark from the line the cursor has left.
        setExtraSelections({line});
    }
};
} // namespace

TAboutFrm::TAboutFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("AboutFrm"));
    setWindowTitle(QStringLiteral("关于软件"));
    versionPanel = new QLabel(this);
    versionPanel->setObjectName(QStringLiteral("Panel1"));
    versionPanel->setAlignment(Qt::AlignCenter);
    versionPanel->setFrameShape(QFrame::Panel);
    versionPanel->setFrameShadow(QFrame::Sunken);
    versionPanel->setMinimumHeight(32);
    auto* pictures = new QLabel(QStringLiteral("VeltroTavelo 商业管理系统"), this);
    pictures->setObjectName(QStringLiteral("Panel2"));
    pictures->setAlignment(Qt::AlignCenter);
    pictures->setMinimumHeight(72);
    pictures->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-size: 20px; font-weight: bold; "
                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2b5d8a, "
                       "stop:1 #7fb2d9); }"));
    auto* contacts = new QGridLayout();
    const char* rows[][2] = {{"网站主页：", "https://tradepost.example.com/"},
                             {"电子邮件：", "support@tradepost.example.com"},
                             {"服务电话：", "请联系您的软件供应商"},
                             {"服务QQ：", "请联系您的软件供应商"}};
    int r = 0;
    for (const auto& row : rows) {
        auto* name = new QLabel(QString::fromUtf8(row[0]), this);
        auto* value = new QLabel(QString::fromUtf8(row[1]), this);
        if (r < 2)
            value->setCursor(Qt::PointingHandCursor);
        contacts->addWidget(name, r, 0);
        // The row number goes up only here, after the name label has been placed, so both labels
        // land in the same row.
        contacts->addWidget(value, r++, 1);
    }
    auto* maker = new QLabel(QStringLiteral("tradepost 开发组 2024-2026"), this);
    maker->setEnabled(false);
    QPushButton* ok = nullptr;
    // confirmCancelRow() fills in the ok pointer, so it has to run before the connect below.
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(versionPanel);
    layout->addWidget(pictures);
    layout->addLayout(contacts);
    layout->addWidget(maker);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void TAboutFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // The text is set when the window is shown; until then the panel is empty.
    versionPanel->setText(QStringLiteral("软件版本:V8.7"));
}

TSqlFrm::TSqlFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("SqlFrm"));
    setWindowTitle(QStringLiteral("SQL命令执行"));
    sqlMemo = new SqlMemo(this);
    sqlMemo->setObjectName(QStringLiteral("SynMemo1"));
    new SqlHighlighter(sqlMemo->document());
    runButton = new QPushButton(QStringLiteral("执行"), this);
    runButton->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(runButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sqlMemo, 1);
    layout->addLayout(buttons);
    resize(640, 420);
    connect(runButton, &QPushButton::clicked, this, &TSqlFrm::Button1Click);
}

void TSqlFrm::Button1Click()
{
    // The text is read at the click and handed over unchanged, without trimming or splitting.
    // Nothing is cleared afterwards, so the statement can be corrected and run again.
    tp::showOutcome(this, tp::admin::runConsoleSql(tp::dataModuleConnection(), sqlMemo->toPlainText()));
}
